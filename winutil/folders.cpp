#include "winutil/folders.h"
#include "winutil/textHelpers.h"
#include "winutil/stringTable.h"
#include "Dialogs.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <shlobj.h>

UnicodeString getSystemPath(int csidl)
{
    wchar_t buffer[MAX_PATH] = {};
    {
        com_apartment com;
        // The result is not examined: a failed call leaves the buffer empty.
        SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    }
    return IncludeTrailingPathDelimiter(UnicodeString(buffer));
}

UnicodeString getProgramPath() { return getSystemPath(CSIDL_PROGRAM_FILES); }
UnicodeString getLocalUserDocumentsPath() { return getSystemPath(CSIDL_PERSONAL); }
UnicodeString getAllUserDocumentsPath() { return getSystemPath(CSIDL_COMMON_DOCUMENTS); }

UnicodeString getTempPathName()
{
    // GetTempPathW's answer can take MAX_PATH + 1 characters with its terminating zero.
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, buffer);
    return IncludeTrailingPathDelimiter(UnicodeString(buffer));
}

namespace {
void reportModulePathError(DWORD error)
{
    MessageDlg(stringResList[idModuleHandleFailed] + UnicodeString(static_cast<unsigned>(error)), mtError, TMsgDlgButtons{mbOK}, 0);
}

// The module's full file name, read wide: an ANSI name would turn letters outside the
// code page into '?' and be cut at MAX_PATH bytes.
bool moduleFileName(HMODULE module, WideStdString& name)
{
    WideStdString buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (length == 0) return false;
        if (length < buffer.size()) {
            buffer.resize(length);
            name = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}
}  // namespace

UnicodeString getModulePathOf(const void* address)
{
    HMODULE module = nullptr;
    // No reference is taken: the module stays loaded as long as its code runs.
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    WideStdString fileName;
    if (!GetModuleHandleExA(flags, static_cast<LPCSTR>(address), &module) || !moduleFileName(module, fileName)) {
        reportModulePathError(GetLastError());
        return UnicodeString();
    }
    return IncludeTrailingPathDelimiter(ExtractFilePath(UnicodeString(std::move(fileName))));
}

UnicodeString getModulePath() { return getModulePathOf(reinterpret_cast<const void*>(&getModulePath)); }

double bytesToMegabytes(unsigned long long bytes)
{
    return static_cast<double>(bytes) * (1.0 / 1024) * (1.0 / 1024);
}

namespace {
// The errors by which the system says that a folder of the path is not there (or is a file).
bool isMissingFolderError(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

// The folder above `path`, or the empty string at a drive root or a bare name.
UnicodeString parentFolder(const UnicodeString& path)
{
    const UnicodeString trimmed = ExcludeTrailingPathDelimiter(path);
    const UnicodeString parent = ExtractFilePath(trimmed);
    return parent.Length() < trimmed.Length() ? parent : UnicodeString();
}
}  // namespace

double getFreeDiskSpace(const wchar_t* directory)
{
    ULARGE_INTEGER availableToCaller{}, diskSize{}, totalFree{};
    auto ask = [&](const wchar_t* folder) {
        return GetDiskFreeSpaceExW(folder, &availableToCaller, &diskSize, &totalFree) != 0;
    };
    if (ask(directory)) return bytesToMegabytes(totalFree.QuadPart);
    DWORD error = GetLastError();
    if (!directory) return -1.0;

    // The installation folder usually does not exist yet, and the system answers only for
    // existing folders: ask the nearest parent that exists, which lies on the same disk.
    UnicodeString folder(directory);
    while (isMissingFolderError(error)) {
        folder = parentFolder(folder);
        if (folder.IsEmpty()) break;
        if (ask(folder.c_str())) return bytesToMegabytes(totalFree.QuadPart);
        error = GetLastError();
    }
    return -1.0;
}

UnicodeString verifyFileName(UnicodeString text, bool isPath)
{
    const UnicodeString colon(_D(':'));
    if (isPath) {
        // Only a drive colon in second place may appear in a path.
        if (getNumOfChars(AnsiString(text), ':') >= 2) return colon;
        const int at = text.Pos(colon);
        if (at != 0 && at != 2) return colon;
    } else {
        if (text.Pos(_D("\\")) != 0) return UnicodeString(_D('\\'));
        if (text.Pos(colon) != 0) return colon;
    }
    for (const WideChar* c = _D("/*?\"<>|"); *c; ++c) {
        if (text.Pos(UnicodeString(*c)) != 0) return UnicodeString(*c);
    }
    return UnicodeString();
}

bool getFolderPrivs(UnicodeString folder, unsigned long accessMask)
{
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    if (GetFileSecurityW(folder.c_str(), parts, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    unique_hlocal buffer(LocalAlloc(LPTR, needed));
    if (!buffer) return false;
    const PSECURITY_DESCRIPTOR descriptor = buffer.get();
    if (!GetFileSecurityW(folder.c_str(), parts, descriptor, needed, &needed)) return false;

    // AccessCheck wants an impersonation token; the process token is a primary one.
    unique_handle processToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_IMPERSONATE | TOKEN_QUERY | STANDARD_RIGHTS_READ,
                          processToken.put()))
        return false;
    unique_handle impersonationToken;
    if (!DuplicateToken(processToken.get(), SecurityImpersonation, impersonationToken.put())) return false;

    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD desired = accessMask;
    MapGenericMask(&desired, &mapping);

    PRIVILEGE_SET privileges = {};
    static_assert(sizeof privileges == 20, "room for the privilege set header and one privilege");
    DWORD privilegesLength = sizeof privileges;
    DWORD granted = 0;
    BOOL accessStatus = FALSE;
    const BOOL checked = AccessCheck(descriptor, impersonationToken.get(), desired, &mapping, &privileges,
                                     &privilegesLength, &granted, &accessStatus);
    return checked && accessStatus;
}
