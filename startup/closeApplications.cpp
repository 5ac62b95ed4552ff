#include "startup/closeApplications.h"
#include "product/names.h"
#include "winutil/installedProgramEntry.h"

#include "SysUtils.h"
#include "WinHandle.h"

#include <tlhelp32.h>

#include <string>

std::vector<UnicodeString> installationFolders(const SetupSwitches& switches)
{
    std::vector<UnicodeString> folders;
    if (switches.folderGiven && !switches.folder.IsEmpty())
        folders.push_back(IncludeTrailingPathDelimiter(switches.folder) + product::companyName + _D("\\") +
                          product::programName + _D("\\"));
    for (EntryScope scope : {EntryScope::AllUsers, EntryScope::CurrentUser}) {
        const UnicodeString location = readInstallLocation(scope);
        if (!location.IsEmpty()) folders.push_back(IncludeTrailingPathDelimiter(location));
    }
    return folders;
}

bool runsFromInstallation(const UnicodeString& imagePath, const std::vector<UnicodeString>& folders)
{
    if (!SameText(ExtractFileName(imagePath), UnicodeString(product::programName) + _D(".exe"))) return false;
    const UnicodeString folder = ExtractFilePath(imagePath);
    for (const UnicodeString& candidate : folders)
        if (SameText(folder, IncludeTrailingPathDelimiter(candidate))) return true;
    return false;
}

namespace {

UnicodeString imagePathOf(DWORD processId)
{
    unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return UnicodeString();
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, &path[0], &length)) return UnicodeString();
    path.resize(length);
    return UnicodeString(path.c_str());
}

struct WindowSearch {
    DWORD processId;
    bool asked = false;
};

// A primary token of the program's user, for starting it again as that user.
std::shared_ptr<void> tokenOf(HANDLE process)
{
    unique_handle token;
    if (!OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY, token.put())) return nullptr;
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary))
        return nullptr;
    return std::shared_ptr<void>(primary, [](void* handle) { CloseHandle(handle); });
}

// True when this process holds a full (elevated) token.
bool runsElevated()
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) && elevation.TokenIsElevated;
}

BOOL CALLBACK askMainForm(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[32] = {};
    if (owner == search->processId && GetClassNameW(window, name, 32) && lstrcmpW(name, L"TMainForm") == 0 &&
        PostMessageW(window, WM_CLOSE, 0, 0))
        search->asked = true;
    return TRUE;
}

}  // namespace

std::vector<RunningProgram> programsRunningFrom(const std::vector<UnicodeString>& folders)
{
    std::vector<RunningProgram> found;
    unique_hfile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return found;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) continue;
        const UnicodeString path = imagePathOf(entry.th32ProcessID);
        if (!path.IsEmpty() && runsFromInstallation(path, folders)) found.push_back({entry.th32ProcessID, path, nullptr});
    }
    return found;
}

std::vector<RunningProgram> closePrograms(const std::vector<RunningProgram>& programs, DWORD limitMs)
{
    std::vector<RunningProgram> closed;
    std::vector<unique_handle> processes;
    std::vector<RunningProgram> asked;
    for (const RunningProgram& program : programs) {
        unique_handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, program.processId));
        if (!process) continue;
        RunningProgram withToken = program;
        withToken.token = tokenOf(process.get());
        WindowSearch search{program.processId};
        EnumWindows(askMainForm, reinterpret_cast<LPARAM>(&search));
        if (!search.asked) continue;  // nothing a user could close: left running
        processes.push_back(std::move(process));
        asked.push_back(withToken);
    }
    // One deadline for all of them: each wait takes what is left of it.
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (size_t i = 0; i < processes.size(); ++i) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        if (WaitForSingleObject(processes[i].get(), left) == WAIT_OBJECT_0) closed.push_back(asked[i]);
    }
    return closed;
}

void restartPrograms(const std::vector<RunningProgram>& programs)
{
    const bool elevated = runsElevated();
    for (const RunningProgram& program : programs) {
        const UnicodeString& path = program.imagePath;
        const UnicodeString folder = ExtractFilePath(path);
        std::wstring commandLine = L"\"" + std::wstring(path.c_str()) + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        bool ok = elevated && program.token &&
                  CreateProcessWithTokenW(program.token.get(), 0, path.c_str(), &commandLine[0], 0, nullptr, folder.c_str(),
                                          &startup, &started);
        if (!ok)
            ok = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                                &started);
        if (ok) {
            unique_handle thread(started.hThread);
            unique_handle process(started.hProcess);
        }
    }
}
