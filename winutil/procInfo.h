// TProcInfo: process ids, parents and image paths from Tool Help snapshots; the running-copy check.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

// No state: every operation takes its own snapshot of the process table and releases it
// before returning. Image paths are in Win32 form with a drive letter (C:\apps\...), as
// QueryFullProcessImageNameW reports them, of any length: the running-copy message shows
// the path as the user knows it, not the kernel's device form (\Device\HarddiskVolume1\...).
class TProcInfo {
public:
    // True when `pid` occurs in the process snapshot; `record` then holds its entry.
    bool pidExists(HANDLE snapshot, DWORD pid, PROCESSENTRY32W* record);
    // The calling process's id.
    DWORD getPID();
    // The id of the first process whose executable file name (no folder) equals `exeName`
    // without regard to letter case; 0 when there is none. `exeName` is not changed.
    DWORD getPID(std::wstring& exeName);
    // The id of `pid`'s parent while the parent still runs, else 0.
    DWORD getPPID(DWORD pid);
    // Appends the image path of every process that can be opened for query access.
    // False when no snapshot could be taken or read.
    bool getProcessList(std::vector<std::wstring>& list);
    // The image path of `pid`; empty when it does not run or cannot be opened.
    std::wstring getExecutablePathFromPID(DWORD pid);
};

// The part of a path after its last backslash or slash (the whole text when it has none).
std::wstring fileNamePart(const std::wstring& path);

// The index of the first path whose file name is "vantrelDL.exe" in any letter case and that
// is not exactly `ownPath` (the checking program's own image path); -1 when there is none.
int findRunningCopy(const std::vector<std::wstring>& paths, const std::wstring& ownPath);

// True to go on; false, after a message box that says so, when the installed application
// runs from another folder.
bool verifyRunningProcesses();
