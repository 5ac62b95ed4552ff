// File, folder, locale and command-line functions over the Windows API.
#include "SysUtils.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

TFormatSettings TFormatSettings::Create()
{
    // The fields of a default-constructed TFormatSettings stay in place for a separator that the
    // locale query does not deliver.
    TFormatSettings settings;
    wchar_t buffer[8] = {};
    // The returned count includes the closing NUL, so a result above 1 means at least one real
    // character; 0 is failure. Only the first character of a longer separator is kept.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1) settings.DecimalSeparator = buffer[0];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8) > 1) settings.ThousandSeparator = buffer[0];
    return settings;
}
// Filled once during static initialization, so a later change of the user's locale does not show
// up here by itself.
TFormatSettings FormatSettings = TFormatSettings::Create();

bool FileExists(const UnicodeString& fileName)
{
    DWORD attributes = GetFileAttributesW(fileName.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const UnicodeString& directory)
{
    if (directory.IsEmpty()) return false;
    DWORD attributes = GetFileAttributesW(directory.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included; without the first test
    // a missing path would count as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const UnicodeString& directory) { return CreateDirectoryW(directory.c_str(), nullptr) != 0; }
bool RemoveDir(const UnicodeString& directory) { return RemoveDirectoryW(directory.c_str()) != 0; }
bool DeleteFile(const UnicodeString& fileName) { return DeleteFileW(fileName.c_str()) != 0; }

bool ForceDirectories(const UnicodeString& directory)
{
    if (directory.IsEmpty()) return false;
    UnicodeString dir = ExcludeTrailingPathDelimiter(ExpandFileName(directory));
    // Something as short as "C:" is never created, only looked up.
    if (dir.Length() < 3 || DirectoryExists(dir)) return DirectoryExists(dir);
    UnicodeString parent = ExtractFilePath(dir);
    // Stop when the parent does not get shorter (a root or a bare share name).
    if (parent.Length() >= dir.Length() || parent.IsEmpty()) return false;
    // CreateDirectoryW makes one level only, so the recursion builds the parents first, outermost
    // to innermost.
    if (!ForceDirectories(parent)) return false;
    // The second look turns a failed create into success when another process made the folder in
    // the meantime.
    return CreateDir(dir) || DirectoryExists(dir);
}

UnicodeString ExpandFileName(const UnicodeString& fileName)
{
    if (fileName.IsEmpty()) return UnicodeString();
    // With no buffer the call returns the size including the NUL, and on success the second call
    // returns the length without it: for "C:\ab" 6, then 5. A second result of 6 or more means the
    // path grew in between, and the name goes back unexpanded.
    DWORD needed = GetFullPathNameW(fileName.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return fileName;
    WideStdString buffer(needed, L'\0');
    DWORD written = GetFullPathNameW(fileName.c_str(), needed, buffer.data(), nullptr);
    if (written == 0 || written >= needed) return fileName;
    buffer.resize(written);
    return UnicodeString(std::move(buffer));
}

UnicodeString GetCurrentDir()
{
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    WideStdString buffer(needed, L'\0');
    DWORD written = GetCurrentDirectoryW(needed, buffer.data());
    // A failed first call gives needed = 0, and 0 < 0 is false, so the result is an empty string.
    buffer.resize(written < needed ? written : 0);
    return UnicodeString(std::move(buffer));
}

namespace {
// CommandLineToArgvW returns the pointer array and its strings as one block, so a single LocalFree
// releases both.
struct LocalFreeDeleter {
    void operator()(LPWSTR* p) const { LocalFree(p); }
};

UnicodeString moduleFileName()
{
    WideStdString buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return UnicodeString();
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n proves
        // it complete. Otherwise the buffer doubles: 260, 520, 1040.
        if (n < buffer.size()) { buffer.resize(n); return UnicodeString(std::move(buffer)); }
        buffer.resize(buffer.size() * 2);
    }
}
}  // namespace

int ParamCount()
{
    int count = 0;
    std::unique_ptr<LPWSTR, LocalFreeDeleter> args(CommandLineToArgvW(GetCommandLineW(), &count));
    // The first entry is the program itself: three entries give 2.
    return args && count > 0 ? count - 1 : 0;
}

UnicodeString ParamStr(int index)
{
    if (index == 0) return moduleFileName();
    int count = 0;
    std::unique_ptr<LPWSTR, LocalFreeDeleter> args(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!args || index < 0 || index >= count) return UnicodeString();
    // The text is copied into the result before args frees the block it points into.
    return UnicodeString(args.get()[index]);
}

UnicodeString SysErrorMessage(unsigned errorCode)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a new block's address through the buffer argument,
    // hence the cast of &text. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are
    // passed.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // On failure text is null and n is 0, which this constructor turns into an empty string.
    UnicodeString message(text, static_cast<int>(n));
    if (text) LocalFree(text);
    // System messages end with a line break, which is cut here.
    return message.TrimRight();
}
