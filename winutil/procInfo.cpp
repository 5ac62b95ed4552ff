#include "winutil/procInfo.h"
#include "product/names.h"
#include "winutil/stringTable.h"
#include "winutil/textHelpers.h"
#include "Dialogs.h"
#include "WinHandle.h"


using TMStringHelper::MStringHelper;

namespace {

// The image path of one process in Win32 form (C:\...), as the user knows it, of any
// length; false when the process cannot be opened for query access or reports no path.
bool readImagePath(DWORD pid, std::wstring& path)
{
    unique_handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process) return false;
    // The call says when the buffer is too small; it then grows (a path is at most 32767
    // characters long).
    for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
        std::wstring buffer(size, L'\0');
        DWORD length = size;
        if (QueryFullProcessImageNameW(process.get(), 0, &buffer[0], &length)) {
            path.assign(buffer, 0, length);
            return length != 0;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    }
    return false;
}

unique_hfile processSnapshot(DWORD flags = TH32CS_SNAPPROCESS)
{
    return unique_hfile(CreateToolhelp32Snapshot(flags, 0));
}

}  // namespace

bool TProcInfo::pidExists(HANDLE snapshot, DWORD pid, PROCESSENTRY32W* record)
{
    record->dwSize = sizeof(PROCESSENTRY32W);
    for (BOOL more = Process32FirstW(snapshot, record); more; more = Process32NextW(snapshot, record))
        if (record->th32ProcessID == pid) return true;
    return false;
}

DWORD TProcInfo::getPID() { return GetCurrentProcessId(); }

DWORD TProcInfo::getPID(std::wstring& exeName)
{
    // Lower a copy: a lookup leaves the caller's text alone.
    const std::wstring wanted = MStringHelper::toLower(static_cast<const std::wstring&>(exeName));
    unique_hfile snapshot = processSnapshot();
    if (!snapshot) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        std::wstring name(entry.szExeFile);
        if (MStringHelper::toLower(name) == wanted) return entry.th32ProcessID;
    }
    return 0;
}

DWORD TProcInfo::getPPID(DWORD pid)
{
    unique_hfile snapshot = processSnapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD);
    if (!snapshot) return 0;
    PROCESSENTRY32W entry = {};
    if (!pidExists(snapshot.get(), pid, &entry)) return 0;
    const DWORD parent = entry.th32ParentProcessID;
    // A parent id that is no longer in the table has ended (its id may even be free again).
    if (!pidExists(snapshot.get(), parent, &entry)) return 0;
    THREADENTRY32 thread = {};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread))
        if (thread.th32OwnerProcessID == parent) return parent;
    return 0;
}

bool TProcInfo::getProcessList(std::vector<std::wstring>& list)
{
    unique_hfile snapshot = processSnapshot();
    if (!snapshot) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot.get(), &entry)) return false;
    do {
        std::wstring path;
        if (readImagePath(entry.th32ProcessID, path)) list.push_back(path);
    } while (Process32NextW(snapshot.get(), &entry));
    return true;
}

std::wstring TProcInfo::getExecutablePathFromPID(DWORD pid)
{
    std::wstring path;
    unique_hfile snapshot = processSnapshot();
    if (!snapshot) return path;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid && readImagePath(pid, path)) break;
    }
    return path;
}

std::wstring fileNamePart(const std::wstring& path)
{
    std::wstring::size_type separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

int findRunningCopy(const std::vector<std::wstring>& paths, const std::wstring& ownPath)
{
    static const std::wstring applicationFile = MStringHelper::toLower(std::wstring(product::applicationFile));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (MStringHelper::toLower(fileNamePart(paths[i])) == applicationFile && paths[i] != ownPath)
            return static_cast<int>(i);
    }
    return -1;
}

bool verifyRunningProcesses()
{
    TProcInfo procInfo;
    std::vector<std::wstring> paths;
    if (!procInfo.getProcessList(paths)) return true;
    // The own path keeps a setup program that is itself named vantrelDL.exe from refusing.
    const std::wstring ownPath = procInfo.getExecutablePathFromPID(procInfo.getPID());
    int found = findRunningCopy(paths, ownPath);
    if (found < 0) return true;
    MessageDlg(stringResList[idRunningCopyHead] + UnicodeString(paths[found]) + stringResList[idRunningCopyTail], mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
}
