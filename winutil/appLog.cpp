#include "winutil/appLog.h"

#include "SysUtils.h"
#include "WinHandle.h"

#include <windows.h>

#include <cstdio>

namespace {

UnicodeString timestamp()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    wchar_t text[32] = {};
    swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return UnicodeString(text);
}

}  // namespace

bool TAppLog::info(const UnicodeString& text) { return append(timestamp() + _D("  ") + text); }

bool TAppLog::error(const UnicodeString& text) { return append(timestamp() + _D("  !ERROR! ") + text); }

bool TAppLog::entry(bool isError, const UnicodeString& text)
{
    return isError ? error(SingleLine(text)) : info(SingleLine(text));
}

namespace {

// The log opened for appending, or no handle when it is not a plain file of its own.
// Shared for reading and writing: the log viewer may have the file open.
// A link is never followed: an elevated silent setup writes its log in the user's
// temporary folder, where another program could have linked the name to a system file.
unique_hfile openForAppend(const UnicodeString& fileName, LONGLONG& size)
{
    if (fileName.IsEmpty()) return unique_hfile();
    unique_hfile file(CreateFileW(fileName.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return file;
    // Two queries of the file itself: the fuller GetFileInformationByHandle also asks the
    // volume for its serial number, a round trip to the mount manager with every line.
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    FILE_STANDARD_INFO standard = {};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        !GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || standard.NumberOfLinks > 1 || standard.Directory)
        return unique_hfile();
    size = standard.EndOfFile.QuadPart;
    return file;
}

}  // namespace

bool TAppLog::canAppend() const
{
    LONGLONG size = 0;
    return static_cast<bool>(openForAppend(fileName_, size));
}

bool TAppLog::append(const UnicodeString& line)
{
    LONGLONG size = 0;
    unique_hfile file = openForAppend(fileName_, size);
    if (!file) return false;
    std::string bytes;
    // UTF-8 with a byte-order mark, so that names in any language survive.
    if (size == 0) bytes = "\xEF\xBB\xBF";
    bytes += (line + _D("\r\n")).toUtf8();
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}
