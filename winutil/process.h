// mCreateProcess: starting a child program, pipes for its standard handles, error traces.
#pragma once

#include "UString.h"

namespace mCreateProcess {

// How the child shows its first window; any value other than crProcShow hides it.
enum crProcShowWin { crProcHide = 0, crProcShow = 1 };

// Starts `exe` with `cmdLine` as its whole command line (the program's path is not put in
// front of it). The program is always named to the system on its own, so the command line
// never decides which program runs. The working folder is `dir`, or the program's own folder
// when `dir` is empty. With `wait` the call returns only after the child has ended.
// When *outHandle or *inHandle is a handle, the child's standard handles are redirected:
// standard output and standard error to *outHandle, standard input from *inHandle; one not
// given stays null in the child. Given handles must be inheritable, as createPipes makes the
// child's ends; only then are handles inherited at all.
// Returns 0 when the process was started, -1 otherwise (traced through showOSErrorMsg).
// The process and thread handles are closed before the call returns.
int createProcess(UnicodeString exe, UnicodeString cmdLine, UnicodeString dir, crProcShowWin mode, bool wait,
                  void** outHandle = nullptr, void** inHandle = nullptr);

// Two anonymous pipes for a child's standard output and input. The child's ends (outWrite,
// inRead) are inheritable, the parent's ends (outRead, inWrite) are not. True when both
// pipes exist; on false every handle given is null and nothing stays open. A null pointer
// gives false at once without touching anything.
bool createPipes(void** outRead, void** outWrite, void** inRead, void** inWrite);

// Traces the calling thread's last error with the system's text for it:
// "error (<code>) : <action> failed with error : <text>".
void showOSErrorMsg(UnicodeString action);

}  // namespace mCreateProcess
