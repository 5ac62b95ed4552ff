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

UnicodeString rotatedLogName(const UnicodeString& fileName)
{
    const int dot = fileName.LastDelimiter(_D(".\\/:"));
    if (dot == 0 || fileName[dot] != _D('.')) return fileName + _D(".1");
    return fileName.SubString(1, dot - 1) + _D(".1") + fileName.SubString(dot, fileName.Length() - dot + 1);
}

bool rotateLog(const UnicodeString& fileName, long long limit)
{
    if (fileName.IsEmpty()) return false;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(fileName.c_str(), GetFileExInfoStandard, &data)) return false;
    const long long size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size <= limit) return false;
    return MoveFileExW(fileName.c_str(), rotatedLogName(fileName).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

namespace {

// Reads `count` bytes at `offset` without moving where the lines are written.
bool readAt(HANDLE file, unsigned long long offset, unsigned char* bytes, DWORD count)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(file, bytes, count, &got, &at) && got == count;
}

std::string utf16Bytes(const UnicodeString& text)
{
    std::string bytes(static_cast<std::size_t>(text.Length()) * 2, '\0');
    for (int i = 0; i < text.Length(); ++i) {
        bytes[2 * i] = static_cast<char>(text.c_str()[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((text.c_str()[i] >> 8) & 0xFF);
    }
    return bytes;
}

// The bytes of `line` for a log that holds `size` bytes: in its encoding, after a line
// break when its last line has none.
bool bytesForLog(HANDLE file, unsigned long long size, const UnicodeString& line, std::string& bytes)
{
    if (size == 0) {
        bytes = "\xEF\xBB\xBF" + line.toUtf8();  // a new log: UTF-8 with its mark
        return true;
    }
    unsigned char head[3] = {};
    const DWORD headBytes = size < 3 ? static_cast<DWORD>(size) : 3;
    if (!readAt(file, 0, head, headBytes)) return false;
    if (headBytes >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        unsigned char tail[2] = {};
        const bool lineOpen = size >= 4 && readAt(file, size - 2, tail, 2) && !((tail[0] == '\n' || tail[0] == '\r') && tail[1] == 0);
        // A UTF-16 log of an odd size ends in half a character: the new line starts whole.
        const std::string pad = size % 2 ? std::string(1, '\0') : std::string();
        bytes = pad + utf16Bytes((lineOpen || !pad.empty() ? _D("\r\n") : _D("")) + line);
        return true;
    }
    const bool utf8 = headBytes == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    unsigned char last = 0;
    const bool lineOpen = size > (utf8 ? 3u : 0u) && readAt(file, size - 1, &last, 1) && last != '\n' && last != '\r';
    const UnicodeString text = (lineOpen ? _D("\r\n") : _D("")) + line;
    bytes = utf8 ? text.toUtf8() : AnsiString(text).str();
    return true;
}

// The log opened for appending, or no handle when it is not a plain file of its own.
// Shared for reading and writing: the log viewer may have the file open.
// A link is never followed: an elevated silent setup writes its log in the user's
// temporary folder, where another program could have linked the name to a system file.
// Read access: the log's first and last bytes decide how a line is written.
unique_hfile openForAppend(const UnicodeString& fileName, LONGLONG& size)
{
    if (fileName.IsEmpty()) return unique_hfile();
    unique_hfile file(CreateFileW(fileName.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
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
    if (!bytesForLog(file.get(), static_cast<unsigned long long>(size), line + _D("\r\n"), bytes)) return false;
    // At the end of the file, wherever the reads left the file's position.
    OVERLAPPED atEnd = {};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd) &&
           written == bytes.size();
}
