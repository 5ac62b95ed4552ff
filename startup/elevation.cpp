/*
 * Finds out what rights the process token carries, starts programs through the shell with or
 * without the elevation prompt, and lets the calling thread take on the identity of the user who
 * runs the shell. The starters share one path: shellStart fills in the relaunch words and
 * shellExecute makes the call and logs the outcome, while runElevatedAndWait goes to shellExecute
 * directly because it needs the process handle. The results of GetProcessElevation are the inputs
 * of silentStartFor, which picks the kind of silent start.
 */
#include "startup/elevation.h"
#include "setupstate/exitCodes.h"
#include "winutil/procInfo.h"
#include "winutil/trace.h"
#include "Forms.h"
#include "WinHandle.h"

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

namespace {

UnicodeString yesNo(bool value) { return value ? _D("true") : _D("false"); }

// Starts `exe` with `params` in its own folder through the shell verb. With `process` the
// shell shows no error box of its own and hands back the started process.
bool shellExecute(const wchar_t* verb, const UnicodeString& exe, const UnicodeString& params, HANDLE* process = nullptr)
{
    // SHELLEXECUTEINFOW keeps bare pointers, so this string has to live until the call returns. It
    // also becomes the child's current folder, against which the child reads relative paths.
    UnicodeString folder = ExtractFilePath(exe);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Without SEE_MASK_NOCLOSEPROCESS the shell leaves hProcess empty; with it the caller owns the
    // handle and must close it.
    info.fMask = process ? SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI : 0;
    info.hwnd = nullptr;
    info.lpVerb = verb;
    info.lpFile = exe.c_str();
    info.lpParameters = params.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        if (process) *process = info.hProcess;
        write2logFile(_D("runElevated():return true"), false);
        return true;
    }
    // Read before any logging, since other calls may replace the thread's last error.
    DWORD error = GetLastError();
    // Wine's shell shows its error box before it returns, and the box may leave another
    // last error behind; the shell's own code still tells that the file was not found.
    INT_PTR shellCode = reinterpret_cast<INT_PTR>(info.hInstApp);
    // A refusal at the prompt stays ERROR_CANCELLED whatever the shell code says, so it is logged
    // as the user's decision and not as a missing file.
    if (error != ERROR_CANCELLED && (shellCode == SE_ERR_FNF || shellCode == SE_ERR_PNF)) error = ERROR_FILE_NOT_FOUND;
    write2logFile(_D("runElevated():ShellExecuteEx() return false"), false);
    if (error == ERROR_FILE_NOT_FOUND)
        write2logFile(_D("runElevated():The file defined by lpFile was not found and an error message popped up"), false);
    else if (error == ERROR_CANCELLED)
        write2logFile(_D("runElevated():The user refused to allow privileges elevation"), false);
    return false;
}

// Empty arguments get defaults, so a call with none passes "second paramStr version user environ",
// the words that parseSetupCommandLine recognises as a relaunch. The five are joined with blanks
// and not quoted: an argument holding a blank reaches the child as several words. An empty exe
// means this program itself.
bool shellStart(const wchar_t* verb, UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
                UnicodeString a4, UnicodeString a5)
{
    write2logFile(UnicodeString(), false);
    if (exe.IsEmpty()) exe = Application->ExeName();
    if (a1.IsEmpty()) a1 = _D("second");
    if (a2.IsEmpty()) a2 = _D("paramStr");
    if (a3.IsEmpty()) a3 = _D("version");
    if (a4.IsEmpty()) a4 = _D("user");
    if (a5.IsEmpty()) a5 = _D("environ");
    UnicodeString params = a1 + _D(" ") + a2 + _D(" ") + a3 + _D(" ") + a4 + _D(" ") + a5;
    write2logFile(_D("runElevated():start, exename = ") + exe, false);
    write2logFile(_D("runElevated():start, params  = ") + params, false);
    return shellExecute(verb, exe, params);
}

}  // namespace

// Returns 1 when both outputs can be used. On 0 they may be unset, so the caller should give them
// starting values and test the result first.
int GetProcessElevation(TOKEN_ELEVATION_TYPE* pElevationType, int* pIsAdmin)
{
    write2logFile(_D("GetProcessElevation():start"), false);
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        write2logFile(_D("GetProcessElevation():OpenProcessToken() returned false"), false);
        return 0;
    }
    int result = 0;
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenElevationType, pElevationType, sizeof(TOKEN_ELEVATION_TYPE), &size)) {
        // Systems before user account control have no elevation type.
        write2logFile(_D("GetProcessElevation():GetTokenInformation() returned false"), false);
        *pIsAdmin = IsUserAnAdmin() ? 1 : 0;
        write2logFile(_D("GetProcessElevation():IsUserAnAdmin() is ") + yesNo(*pIsAdmin != 0), false);
        // Here the result equals the flag: an ordinary user on such a system gets 0, which
        // silentStartFor turns into asUser.
        result = *pIsAdmin;
    } else {
        write2logFile(_D("GetProcessElevation():GetTokenInformation() returned true"), false);
        BYTE adminSid[SECURITY_MAX_SID_SIZE] = {};
        DWORD sidSize = sizeof adminSid;
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminSid, &sidSize);
        // In a filtered token the Administrators group serves only to deny access, so
        // IsUserAnAdmin would answer no even for an administrator. The linked token has to be
        // asked instead.
        if (*pElevationType == TokenElevationTypeLimited) {
            write2logFile(_D("GetProcessElevation():pElevationType == TokenElevationTypeLimited"), false);
            // The linked token is the user's full token: does it hold the Administrators group?
            unique_handle linked;
            DWORD linkedSize = 0;
            HANDLE linkedHandle = nullptr;
            if (GetTokenInformation(token.get(), TokenLinkedToken, &linkedHandle, sizeof linkedHandle, &linkedSize))
                linked.reset(linkedHandle);
            BOOL member = FALSE;
            if (CheckTokenMembership(linked.get(), adminSid, &member)) {
                *pIsAdmin = member ? 1 : 0;
                write2logFile(_D("GetProcessElevation():CheckTokenMembership() is true, pIsAdmin=") + yesNo(member != FALSE), false);
                result = 1;
            }
        } else {
            write2logFile(_D("GetProcessElevation():pElevationType() != TokenElevationTypeLimited"), false);
            *pIsAdmin = IsUserAnAdmin() ? 1 : 0;
            write2logFile(_D("GetProcessElevation():IsUserAnAdmin() is ") + yesNo(*pIsAdmin != 0), false);
            result = 1;
        }
    }
    token.reset();
    write2logFile(_D("GetProcessElevation():return ") + yesNo(result != 0), false);
    return result;
}

// True means that the program was started, not that it has finished; a refused prompt gives false.
bool runElevated(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3, UnicodeString a4,
                 UnicodeString a5)
{
    return shellStart(L"runas", exe, a1, a2, a3, a4, a5);
}

// Passes the parameters on as they are, so the caller must supply the relaunch words itself.
// Blocks the calling thread until the child ends. False means there was no process to wait for,
// and exitCode is left untouched.
bool runElevatedAndWait(const UnicodeString& parameters, DWORD& exitCode)
{
    HANDLE started = nullptr;
    if (!shellExecute(L"runas", Application->ExeName(), parameters, &started) || !started) return false;
    unique_handle process(started);
    WaitForSingleObject(process.get(), INFINITE);
    // It ran: a code that cannot be read counts as a failed installation.
    if (!GetExitCodeProcess(process.get(), &exitCode)) exitCode = static_cast<DWORD>(exitInstallErrors);
    return true;
}

// With a null verb the shell uses the default action instead of "runas". The log lines still begin
// with runElevated(), as both ways share the same code.
bool runAsUser(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3, UnicodeString a4,
               UnicodeString a5)
{
    return shellStart(nullptr, exe, a1, a2, a3, a4, a5);
}

// Gives the name in the ANSI code page, or an empty string on failure. For "anna" the system
// reports 5, and 4 characters are kept.
std::string GetUserNameW()
{
    char buffer[200] = {};
    DWORD size = sizeof buffer;
    // The reported length counts the terminating zero.
    if (!GetUserNameA(buffer, &size) || size == 0) return std::string();
    return std::string(buffer, size - 1);
}

// Looks the account up twice: first without buffers to learn the sizes, then with buffers of those
// sizes. The caller owns the returned SID and frees it with LocalFree; null means that it was not
// found or memory ran out.
PSID SpcLookupName(const wchar_t* systemName, const wchar_t* accountName)
{
    DWORD sidSize = 0;
    DWORD domainChars = 0;
    SID_NAME_USE use;
    if (LookupAccountNameW(systemName, accountName, nullptr, &sidSize, nullptr, &domainChars, &use)) {
        // Success without buffers means there was nothing to give.
        SetLastError(ERROR_NONE_MAPPED);
        return nullptr;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
    unique_hlocal sid(LocalAlloc(LMEM_FIXED, sidSize));
    // The domain name is not used, but the second lookup needs room for it to succeed.
    unique_hlocal domain(LocalAlloc(LMEM_FIXED, (domainChars ? domainChars : 1) * sizeof(wchar_t)));
    if (!sid || !domain) return nullptr;
    if (!LookupAccountNameW(systemName, accountName, sid.get(), &sidSize, static_cast<LPWSTR>(domain.get()),
                            &domainChars, &use))
        return nullptr;
    return static_cast<PSID>(sid.release());
}

namespace {

// Impersonates the user of one shell process; false to try the next one.
bool impersonateShellUser(HANDLE shell)
{
    unique_handle shellToken;
    if (!OpenProcessToken(shell, TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, shellToken.put())) return false;
    unique_handle duplicate;
    if (!DuplicateTokenEx(shellToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary,
                          duplicate.put()))
        return false;
    // Only a shell whose token can be restricted (the "Administrator" account disabled) is
    // taken; without that account there is no identifier to disable.
    unique_hlocal administrator(SpcLookupName(nullptr, L"Administrator"));
    if (!administrator) return false;
    SID_AND_ATTRIBUTES disabled = {static_cast<PSID>(administrator.get()), 0};
    unique_handle restricted;
    if (!CreateRestrictedToken(shellToken.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, restricted.put()))
        return false;
    return ImpersonateLoggedOnUser(duplicate.get()) != FALSE;
}

}  // namespace

// Walks the running processes and stops at the first explorer.exe whose user can be impersonated.
// Only the calling thread is affected.
bool ImpersonateUser()
{
    // Room for 65536 process ids (0x40000 bytes at 4 bytes each). If the listing fails, bytes is 0
    // and the loop does not run.
    std::vector<DWORD> ids(0x40000 / sizeof(DWORD));
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) bytes = 0;
    std::vector<wchar_t> path(8192);
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        unique_handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, ids[i]));
        if (!process) continue;
        DWORD length = GetProcessImageFileNameW(process.get(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0 || length >= path.size()) continue;
        // The path comes in device form, such as \Device\HarddiskVolume3\Windows\explorer.exe,
        // without a drive letter, so only its last part is compared.
        if (fileNamePart(std::wstring(path.data(), length)) != L"explorer.exe") continue;
        if (impersonateShellUser(process.get())) break;
    }
    return true;
}
