// The "show log" button's editor: the program registered for text files (Notepad when there
// is none), started with the chosen log. Shows no box; a program that does not start is the
// system's to report.
#pragma once

#include "UString.h"

#include <functional>

// What the "show log" button asks of the system; tests replace it.
struct TLogEditorLauncher {
    // The program registered for the extension; same contract as FindExecutableEx.
    std::function<int(UnicodeString extension, UnicodeString& program)> findExecutable;
    // Starts `program` with the whole `commandLine`, shown.
    std::function<void(const UnicodeString& program, const UnicodeString& commandLine)> start;
};
// The launcher in use; a default-made one (both empty) puts the system's back.
TLogEditorLauncher& logEditorLauncher();

// Opens `fileName` in the text editor through logEditorLauncher().
void openLogInEditor(const UnicodeString& fileName);
