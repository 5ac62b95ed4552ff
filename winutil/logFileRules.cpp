#include "winutil/logFileRules.h"
#include "product/names.h"
#include "winutil/appLog.h"
#include "winutil/folders.h"

#include "SysUtils.h"
#include "WinHandle.h"

#include <shlobj.h>

#include <cstring>
#include <string>

namespace {

const UnicodeString& installationFolderPart()
{
    static const UnicodeString part =
        (_D("\\") + UnicodeString(product::companyName) + _D("\\") + UnicodeString(product::programName) + _D("\\")).UpperCase();
    return part;
}

// True for a path in or below a folder named companyName\programName, or the desktop link.
bool writtenByAnInstallation(const UnicodeString& fullName)
{
    UnicodeString folder = IncludeTrailingPathDelimiter(ExtractFilePath(fullName));
    if ((_D("\\") + folder).UpperCase().Pos(installationFolderPart()) > 0) return true;
    // The program folder itself, named without its closing backslash.
    if ((_D("\\") + IncludeTrailingPathDelimiter(fullName)).UpperCase().Pos(installationFolderPart()) > 0) return true;
    if (!SameText(ExtractFileName(fullName), UnicodeString(product::programName) + _D(".lnk"))) return false;
    for (int desktop : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY})
        if (SameText(folder, getSystemPath(desktop))) return true;
    return false;
}

// The path of an open file or folder as the file system names it: long names, every link
// and junction on the way resolved. Empty when it cannot be told.
UnicodeString finalPathOf(HANDLE handle)
{
    std::wstring path(32768, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return UnicodeString();
    path.resize(length);
    UnicodeString text(path.c_str());
    if (text.SubString(1, 8) == _D("\\\\?\\UNC\\")) return _D("\\") + text.SubString(8, text.Length());
    if (text.SubString(1, 4) == _D("\\\\?\\")) return text.SubString(5, text.Length());
    return text;
}

// The final path of the file, or of its folder (with the file's name) when it does not exist.
UnicodeString resolvedLogPath(const UnicodeString& fullName)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    unique_hfile file(CreateFileW(fullName.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file) return finalPathOf(file.get());
    unique_hfile folder(CreateFileW(ExtractFilePath(fullName).c_str(), FILE_READ_ATTRIBUTES, share, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return UnicodeString();
    UnicodeString path = finalPathOf(folder.get());
    return path.IsEmpty() ? path : IncludeTrailingPathDelimiter(path) + ExtractFileName(fullName);
}

// A name that the system turns into a device: "\\.\NUL", "CON", "C:\x\con.txt", "LPT1".
bool namesADevice(const UnicodeString& fullName)
{
    if (fullName.SubString(1, 4) == _D("\\\\.\\")) return true;
    std::wstring name(ExtractFileName(fullName).UpperCase().c_str());
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && (name.back() == L' ' || name.back() == L':')) name.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == device) return true;
    return name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

bool startsWith(const unsigned char* bytes, std::size_t count, const char* signature, std::size_t length)
{
    return count >= length && std::memcmp(bytes, signature, length) == 0;
}

// Documents, archives, pictures and programs that begin with text-like bytes or that a
// program could mistake for a log: their signatures decide before the bytes are read as text.
bool hasFileSignature(const unsigned char* bytes, std::size_t count)
{
    static const struct {
        const char* bytes;
        std::size_t length;
    } signatures[] = {
        {"MZ", 2},                                  // a program or a library
        {"\x7F" "ELF", 4},                          // a Unix program
        {"PK\x03\x04", 4}, {"PK\x05\x06", 4},       // .docx, .xlsx, .zip
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8},    // .doc, .xls, .msi
        {"%PDF", 4},
        {"{\\rtf", 5},
        {"\x89PNG", 4}, {"GIF8", 4}, {"\xFF\xD8\xFF", 3},
        {"Rar!", 4}, {"7z\xBC\xAF", 4}, {"\x1F\x8B", 2},
    };
    for (const auto& s : signatures)
        if (startsWith(bytes, count, s.bytes, s.length)) return true;
    return false;
}

// Text has no control characters besides tab, line breaks and form feed.
bool isTextUnit(unsigned value) { return value >= 0x20 || value == '\t' || value == '\n' || value == '\r' || value == '\f'; }

// Valid UTF-8 without control characters; a sequence cut off by `count` passes.
bool isUtf8Text(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count;) {
        const unsigned char lead = bytes[i];
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || (length == 2 && lead < 0xC2) || (length == 4 && lead > 0xF4)) return false;
        if (length == 1 && !isTextUnit(lead)) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= count) return true;
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// A code page's text: any byte but the control characters.
bool isAnsiText(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!isTextUnit(bytes[i])) return false;
    return true;
}

bool isUtf16Text(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i + 1 < count; i += 2)
        if (!isTextUnit(bytes[i] | (bytes[i + 1] << 8u))) return false;
    return true;
}

// The first bytes of an existing file; false when it does not open for reading (the append
// check then decides).
bool readHead(const UnicodeString& fullName, std::string& head)
{
    unique_hfile file(CreateFileW(fullName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    head.assign(4096, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), &head[0], static_cast<DWORD>(head.size()), &got, nullptr)) return false;
    head.resize(got);
    return true;
}

}  // namespace

bool beginsLikeALog(const unsigned char* bytes, std::size_t count)
{
    if (count == 0) return true;
    if (hasFileSignature(bytes, count)) return false;
    if (startsWith(bytes, count, "\xEF\xBB\xBF", 3)) return isUtf8Text(bytes + 3, count - 3);
    if (startsWith(bytes, count, "\xFF\xFE", 2)) return isUtf16Text(bytes + 2, count - 2);
    // Without a mark: UTF-8 or the ANSI code page; every byte of UTF-8 beyond ASCII is one
    // that a code page reads as a letter, so only the control characters tell.
    return isAnsiText(bytes, count);
}

LogRefusal logFileRefusalOf(const UnicodeString& fullName)
{
    if (writtenByAnInstallation(fullName)) return LogRefusal::inInstallation;
    UnicodeString resolved = resolvedLogPath(fullName);
    if (!resolved.IsEmpty() && writtenByAnInstallation(resolved)) return LogRefusal::inInstallation;
    if (namesADevice(fullName)) return LogRefusal::notWritable;
    std::string head;
    if (readHead(fullName, head) && !beginsLikeALog(reinterpret_cast<const unsigned char*>(head.data()), head.size()))
        return LogRefusal::notALog;
    return TAppLog(fullName).canAppend() ? LogRefusal::none : LogRefusal::notWritable;
}
