#include "winutil/privateFolder.h"

#include "SysUtils.h"
#include "WinHandle.h"

#include <sddl.h>

#include <vector>

namespace {

FolderCreator folderCreator = nullptr;

}  // namespace

UnicodeString privateFolderSddl(const UnicodeString& userSid)
{
    // P: protected, nothing inherited from above; OICI: files and folders below inherit it.
    return _D("D:P(A;OICI;FA;;;") + userSid + _D(")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

UnicodeString currentUserSid()
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return UnicodeString();
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return UnicodeString();
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return UnicodeString();
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return UnicodeString();
    unique_hlocal owned(text);
    return UnicodeString(text);
}

bool needsPrivateFolder(const UnicodeString& folder, const UnicodeString& profile)
{
    if (profile.IsEmpty()) return true;
    const UnicodeString inside = IncludeTrailingPathDelimiter(profile).UpperCase();
    const UnicodeString path = IncludeTrailingPathDelimiter(folder).UpperCase();
    return path.SubString(1, inside.Length()) != inside;
}

UnicodeString userProfileFolder()
{
    wchar_t buffer[MAX_PATH * 4] = {};
    DWORD length = GetEnvironmentVariableW(L"USERPROFILE", buffer, MAX_PATH * 4);
    return length && length < MAX_PATH * 4 ? UnicodeString(buffer) : UnicodeString();
}

bool createFolderLevel(const UnicodeString& path, bool makePrivate)
{
    FolderCreator create = folderCreator ? folderCreator : &CreateDirectoryW;
    if (!makePrivate) return create(path.c_str(), nullptr) != FALSE;
    const UnicodeString sid = currentUserSid();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sid.IsEmpty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(privateFolderSddl(sid).c_str(), SDDL_REVISION_1,
                                                                               &descriptor, nullptr))
        return false;  // never a folder that is open to everyone instead
    unique_hlocal owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    return create(path.c_str(), &attributes) != FALSE;
}

FolderCreator setFolderCreator(FolderCreator creator)
{
    FolderCreator previous = folderCreator;
    folderCreator = creator;
    return previous;
}
