#include "IniFiles.h"

#include <vector>

namespace {

// Big enough for every file we write; a guard against growing without end.
constexpr DWORD firstBufferSize = 1024;
constexpr DWORD largestBufferSize = 1u << 24;

// Runs a profile read with a growing buffer. The API signals a cut-off result by
// returning the buffer size minus `cutSlack` (1 for a value, 2 for a list).
template <class Read>
WideStdString readWhole(Read read, DWORD cutSlack)
{
    std::vector<wchar_t> buffer(firstBufferSize);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD got = read(buffer.data(), size);
        if (got + cutSlack < size || size >= largestBufferSize) return WideStdString(buffer.data(), got);
        buffer.assign(static_cast<size_t>(size) * 2, L'\0');
    }
}

// A NUL-separated list as the profile API returns it.
void splitList(const WideStdString& list, TStrings* strings)
{
    strings->BeginUpdate();
    strings->Clear();
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L'\0', start);
        if (end == WideStdString::npos) end = list.size();
        if (end > start) strings->Add(UnicodeString(list.substr(start, end - start)));
        start = end + 1;
    }
    strings->EndUpdate();
}

bool sameName(const UnicodeString& a, const UnicodeString& b)
{
    return CompareStringOrdinal(a.c_str(), a.Length(), b.c_str(), b.Length(), TRUE) == CSTR_EQUAL;
}

bool containsAny(const UnicodeString& text, const wchar_t* characters, size_t count)
{
    return text.str().find_first_of(characters, 0, count) != WideStdString::npos;
}

bool holdsLineBreakOrNul(const UnicodeString& text)
{
    static const wchar_t lineBreaks[] = {L'\r', L'\n', L'\0'};
    return containsAny(text, lineBreaks, 3);
}

bool fitsAnsi(const UnicodeString& text) { return strconv::fitsAnsi(text.str()); }

bool hasByteOrderMark(const std::string& bytes)
{
    auto starts = [&bytes](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
    return starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("\xEF\xBB\xBF", 3);
}

// True when the profile functions give these bytes back unchanged after a write
// elsewhere in the file. They read the whole file as text (UTF-16 or UTF-8 by its
// byte-order mark, else the ANSI code page) and write all of it again on every change:
// a NUL ends their line there, and a sequence that is invalid in the encoding comes back
// as a replacement character, so both would be lost from sections nobody meant to touch.
bool survivesRewrite(const std::string& bytes)
{
    auto starts = [&bytes](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            if (bytes[i] == 0 && bytes[i + 1] == 0) return false;
        return true;
    }
    if (bytes.find('\0') != std::string::npos) return false;
    if (starts("\xEF\xBB\xBF", 3)) {
        const int length = static_cast<int>(bytes.size() - 3);
        return length == 0 ||
               MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + 3, length, nullptr, 0) > 0;
    }
    return strconv::wideToAnsi(strconv::ansiToWide(bytes)) == bytes;
}

std::string toUtf16File(const WideStdString& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

UnicodeString quoted(const UnicodeString& text) { return _D("\"") + text + _D("\""); }

}  // namespace

TIniFile::TIniFile(const UnicodeString& fileName) : fileName_(fileName)
{
    if (fileName.IsEmpty()) throw EIniFileException(_D("An INI file needs a file name."));
    if (fileName.str().find(L'\0') != WideStdString::npos)
        throw EIniFileException(_D("The INI file name holds a NUL character."));
    if (fileName.Length() >= MAX_PATH)
        throw EIniFileException(_D("The INI file name is too long: ") + quoted(fileName));
}

UnicodeString TIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                   const UnicodeString& defaultValue) const
{
    // The API would cut trailing blanks off a default; an empty result is therefore
    // told apart from a missing key by the key list instead.
    WideStdString value = readWhole(
        [&](wchar_t* buffer, DWORD size) {
            return GetPrivateProfileStringW(section.c_str(), ident.c_str(), L"", buffer, size, fileName_.c_str());
        },
        1);
    if (value.empty() && !ValueExists(section, ident)) return defaultValue;
    return UnicodeString(std::move(value));
}

void TIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident, const UnicodeString& value)
{
    const UnicodeString what = _D("the key ") + quoted(ident) + _D(" of the section [") + section + _D("]");
    if (section.IsEmpty() || holdsLineBreakOrNul(section) || section.Pos(_D("]")) > 0)
        throw EIniFileException(_D("Cannot write ") + what + _D(": the section name is not valid."));
    if (ident.IsEmpty() || holdsLineBreakOrNul(ident) || ident.Pos(_D("=")) > 0 || ident[1] == L'[' || ident[1] == L';')
        throw EIniFileException(_D("Cannot write ") + what + _D(": the key name is not valid."));
    if (holdsLineBreakOrNul(value))
        throw EIniFileException(_D("Cannot write ") + what + _D(": the value holds a line break or NUL character."));
    prepareWrite(what, !(fitsAnsi(section) && fitsAnsi(ident) && fitsAnsi(value)));
    if (!WritePrivateProfileStringW(section.c_str(), ident.c_str(), value.c_str(), fileName_.c_str()))
        raiseWriteError(what, GetLastError());
}

int TIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue) const
{
    int value = 0;
    return TryStrToInt(ReadString(section, ident, UnicodeString()), value) ? value : defaultValue;
}

void TIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value)
{
    WriteString(section, ident, value ? _D("1") : _D("0"));
}

void TIniFile::ReadSection(const UnicodeString& section, TStrings* strings) const
{
    if (!strings) return;
    splitList(readWhole(
                  [&](wchar_t* buffer, DWORD size) {
                      return GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer, size, fileName_.c_str());
                  },
                  2),
              strings);
}

void TIniFile::ReadSections(TStrings* strings) const
{
    if (!strings) return;
    splitList(readWhole(
                  [&](wchar_t* buffer, DWORD size) {
                      return GetPrivateProfileSectionNamesW(buffer, size, fileName_.c_str());
                  },
                  2),
              strings);
}

bool TIniFile::SectionExists(const UnicodeString& section) const
{
    TStringList sections;
    ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i)
        if (sameName(sections[i], section)) return true;
    return false;
}

bool TIniFile::ValueExists(const UnicodeString& section, const UnicodeString& ident) const
{
    TStringList keys;
    ReadSection(section, &keys);
    for (int i = 0; i < keys.Count(); ++i)
        if (sameName(keys[i], ident)) return true;
    return false;
}

void TIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident)
{
    // A null key name would erase the whole section.
    if (ident.IsEmpty()) return;
    const UnicodeString what = _D("the deletion of the key ") + quoted(ident) + _D(" of the section [") + section + _D("]");
    prepareWrite(what, false);
    if (!WritePrivateProfileStringW(section.c_str(), ident.c_str(), nullptr, fileName_.c_str()))
        raiseWriteError(what, GetLastError());
}

void TIniFile::EraseSection(const UnicodeString& section)
{
    const UnicodeString what = _D("the deletion of the section [") + section + _D("]");
    prepareWrite(what, false);
    if (!WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, fileName_.c_str()))
        raiseWriteError(what, GetLastError());
}

void TIniFile::prepareWrite(const UnicodeString& what, bool needsUnicode) const
{
    std::string bytes;
    if (FileExists(fileName_)) {
        if (!fileio::readAll(fileName_, bytes)) raiseWriteError(what, GetLastError());
        if (!survivesRewrite(bytes))
            throw EIniFileException(_D("Cannot write to the INI file ") + quoted(fileName_) + _D(" (") + what +
                                    _D("). The file holds bytes that are no text in its encoding (a NUL character or "
                                       "an invalid sequence), which a write would destroy; it is left as it is."));
        if (hasByteOrderMark(bytes)) return;
    }
    if (!needsUnicode) return;
    // The profile API keeps a file's encoding: a file that starts with a byte-order
    // mark takes any character, an ANSI file would get '?' or a look-alike instead.
    if (!fileio::writeAll(fileName_, toUtf16File(strconv::ansiToWide(bytes))))
        raiseWriteError(_D("the conversion of the file to UTF-16"), GetLastError());
}

void TIniFile::raiseWriteError(const UnicodeString& what, DWORD errorCode) const
{
    UnicodeString message = _D("Cannot write to the INI file ") + quoted(fileName_) + _D(" (") + what + _D(").");
    if (errorCode != ERROR_SUCCESS) {
        UnicodeString reason = SysErrorMessage(errorCode);
        if (!reason.IsEmpty()) message += _D(" ") + reason;
    }
    throw EIniFileException(message);
}
