#include "app/uninst/selfCopy.h"

#include "SysUtils.h"

#include <objbase.h>
#include <sddl.h>

#include <algorithm>
#include <memory>
#include <vector>

const wchar_t* const uninstallerCopyFolderPrefix = L"vantrelDLUninst-";

namespace {

const int randomDigits = 32;

struct LocalFreeDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

// 128 bits from the system's random source (a version-4 GUID), as hexadecimal digits:
// a name another process cannot guess ahead of time.
bool randomHexName(UnicodeString& name)
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&guid);
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (size_t i = 0; i < sizeof guid; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    name = UnicodeString(text.c_str());
    return true;
}

// The current user's SID in its text form (S-1-5-21-...).
bool currentUserSid(std::wstring& sid)
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    unique_handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return false;
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return false;
    std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
    sid = text;
    return true;
}

// A new folder whose access list (protected from the parent's) grants full access to the
// current user and the administrators only; its files inherit that.
bool createPrivateFolder(const UnicodeString& path)
{
    std::wstring user;
    if (!currentUserSid(user)) return false;
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

// The whole content of an open file.
bool readAll(HANDLE file, std::vector<char>& content)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x40000000) return false;
    content.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < content.size()) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 20));
        if (!ReadFile(file, content.data() + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

bool writeAll(HANDLE file, const std::vector<char>& content)
{
    size_t done = 0;
    while (done < content.size()) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 20));
        if (!WriteFile(file, content.data() + done, want, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

}  // namespace

bool isUninstallerCopyFolderName(const UnicodeString& name)
{
    const UnicodeString prefix(uninstallerCopyFolderPrefix);
    if (name.Length() != prefix.Length() + randomDigits || !SameText(name.SubString(1, prefix.Length()), prefix))
        return false;
    for (int i = prefix.Length() + 1; i <= name.Length(); ++i) {
        const wchar_t c = name[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

bool TUninstallerCopy::create(const UnicodeString& parent, const UnicodeString& source, const UnicodeString& fileName,
                              DWORD& error)
{
    discard();
    auto failed = [this, &error] {
        error = GetLastError();
        discard();
        SetLastError(error);
        return false;
    };
    std::vector<char> content;
    {
        unique_hfile file(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file || !readAll(file.get(), content)) return failed();
    }
    // A folder of that name may be someone else's: never use it, make another name.
    const UnicodeString base = IncludeTrailingPathDelimiter(parent);
    for (int attempt = 0; folder_.IsEmpty(); ++attempt) {
        UnicodeString name;
        if (!randomHexName(name)) return failed();
        const UnicodeString candidate = base + uninstallerCopyFolderPrefix + name;
        if (createPrivateFolder(candidate)) {
            folder_ = IncludeTrailingPathDelimiter(candidate);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS || attempt >= 8) {
            return failed();
        }
    }
    path_ = folder_ + fileName;
    {
        unique_hfile file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !writeAll(file.get(), content)) return failed();
    }
    // Held from here on: reading is shared (starting the program reads it), writing and
    // deleting are not. What is read back is what will run.
    held_.reset(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<char> written;
    if (!held_ || !readAll(held_.get(), written)) return failed();
    if (written != content) {
        SetLastError(ERROR_FILE_INVALID);
        return failed();
    }
    return true;
}

bool TUninstallerCopy::start(const UnicodeString& arguments)
{
    if (!held_) return false;
    // The system folder as working folder: nothing the user can write is searched.
    wchar_t system[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return false;
    // No backslash before a closing quote: it would escape the quote.
    WideStdString commandLine = (_D("\"") + path_ + _D("\" ") + arguments).str();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(path_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, system, &startup, &started)) {
        const DWORD error = GetLastError();
        discard();
        SetLastError(error);
        return false;
    }
    unique_handle thread(started.hThread);
    unique_handle process(started.hProcess);
    return true;
}

void TUninstallerCopy::discard()
{
    held_.reset();
    if (!path_.IsEmpty()) DeleteFileW(path_.c_str());
    if (!folder_.IsEmpty()) RemoveDirectoryW(ExcludeTrailingPathDelimiter(folder_).c_str());
    path_ = UnicodeString();
    folder_ = UnicodeString();
}

void removeUninstallerCopy(const UnicodeString& ownPath)
{
    const UnicodeString folder = ExcludeTrailingPathDelimiter(ExtractFilePath(ownPath));
    if (!isUninstallerCopyFolderName(ExtractFileName(folder))) return;
    // Only this copy's own folder, as made for it: a real folder holding a plain file. A
    // link or junction of that name could lead anywhere; nothing is removed through one.
    // (Folders of other copies are left alone: a name of the pattern proves nothing about
    // who made it, and an earlier copy that could not remove itself marked its file and
    // folder to go at the next start.)
    const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    const DWORD fileAttributes = GetFileAttributesW(ownPath.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (folderAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || fileAttributes == INVALID_FILE_ATTRIBUTES ||
        (fileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return;
    // Registered in this order, the file goes before its folder at the next start.
    if (!DeleteFileW(ownPath.c_str())) MoveFileExW(ownPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!RemoveDirectoryW(folder.c_str())) MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}
