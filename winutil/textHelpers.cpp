/*
 * Stateless helpers that search, parse and convert text. The numeric ones swap "." and "," with
 * the decimal separator in FormatSettings, read anew at every call, so results follow the current
 * locale setting. The class at the end works on standard strings: its case functions share one
 * in-place loop, and whether the caller's string changes depends on the overload chosen.
 */
#include "winutil/textHelpers.h"
#include "SysUtils.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>

int findInStringList(TStringList* list, AnsiString text)
{
    if (!list) return -1;
    // Converted once, before the loop, since the list holds UTF-16 items.
    const UnicodeString wanted(text);
    // The count is read on every step: the list is the caller's and may be a live one.
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Get(i) == wanted) return i;
    }
    return -1;
}

int getSaveInt(AnsiString text, int defaultValue)
{
    if (text.IsEmpty()) return defaultValue;
    try {
        // Only a conversion error becomes the default; other exceptions reach the caller.
        return StrToInt(UnicodeString(text));
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

namespace {
// Works on its own copy, so callers can nest calls without changing their text.
UnicodeString replaceChar(UnicodeString text, WideChar from, WideChar to)
{
    for (WideChar& c : text.str()) {
        if (c == from) c = to;
    }
    return text;
}
}  // namespace

UnicodeString getSqlDoubleAsString(UnicodeString text, double defaultValue)
{
    const WideChar separator = FormatSettings.DecimalSeparator;
    double value = 0.0;
    // A failed parse may leave anything in value, so the default is assigned afterwards. With ","
    // as separator, "1.50" is parsed as "1,50" and returned as "1.5"; the default takes the same
    // way out.
    if (!TryStrToFloat(replaceChar(text, _D('.'), separator), value)) value = defaultValue;
    return replaceChar(FloatToStr(value), _D(','), _D('.'));
}

bool getBoolValFromSQL(UnicodeString text)
{
    const UnicodeString value = Trim(text);
    // Anything else, empty text included, is false.
    return value == _D("1") || value == _D("Wahr") || value == _D("True");
}

double getDoubleValFromSQL(UnicodeString text)
{
    const WideChar separator = FormatSettings.DecimalSeparator;
    UnicodeString value = replaceChar(Trim(text), _D('.'), separator);
    // Both signs end up as the separator, so 1,234.5 holds two of them and StrToFloat throws.
    value = replaceChar(value, _D(','), separator);
    return StrToFloat(value);
}

int RPos(UnicodeString text, UnicodeString pattern, int start)
{
    const int n = pattern.Length();
    if (start == -1) start = text.Length();
    const int lastFit = text.Length() - n + 1;
    // A match cannot start later than lastFit. In "abcabc" with pattern "BC" and start -1, start
    // drops from 6 to 5 and matches there; start 4 finds 2. A pattern longer than the text makes
    // lastFit zero or less, so the loop is skipped.
    if (start >= lastFit) start = lastFit;
    for (; start > 0; --start) {
        if (AnsiSameText(text.SubString(start, n), pattern)) return start;
    }
    return 0;
}

UnicodeString Utf8ToWinLatin1(const char* bytes)
{
    if (!bytes) return UnicodeString();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const size_t length = std::strlen(bytes);
    std::string out;
    // Each sequence yields at most one byte, so the input length suffices.
    out.reserve(length);

    size_t i = 0;
    while (i < length) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        size_t following = 0;
        if (lead >= 0xC0 && lead <= 0xDF) following = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) following = 2;
        else if (lead >= 0xF0 && lead <= 0xF7) following = 3;
        else if (lead >= 0xF8 && lead <= 0xFB) following = 4;
        else {
            ++i;  // a stray continuation byte or 0xFC..0xFF
            continue;
        }
        // Keeps the reads below inside the text.
        if (i + following >= length) break;  // cut off by the end of the text
        // The low 8 bits of the code point: two bits of the last-but-one byte, six of the last.
        const unsigned char last = in[i + following];
        const unsigned char beforeLast = in[i + following - 1];
        // C3 BC gives (3 << 6) | 3C = FC; E2 82 AC (U+20AC) gives (2 << 6) | 2C = AC, its high
        // byte lost.
        out += static_cast<char>(((beforeLast & 0x03) << 6) | (last & 0x3F));
        i += following + 1;
    }
    return UnicodeString(AnsiString(std::move(out)));
}

int getNumOfChars(AnsiString text, char c)
{
    int count = 0;
    // The zero byte ends the loop before it is compared, so asking for it gives 0.
    for (const char* p = text.c_str(); *p; ++p) {
        if (*p == c) ++count;
    }
    return count;
}

namespace TMStringHelper {

std::string MStringHelper::narrow(std::wstring& text)
{
    std::string out(text.size(), '\0');
    if (!text.empty()) std::wcstombs(&out[0], text.c_str(), out.size());
    return out;
}

std::wstring MStringHelper::widen(std::string& text)
{
    std::wstring out(text.size(), L'\0');
    // The limit keeps the write inside the buffer. A two-byte character fills one element, leaving
    // a zero at the end that size() still counts.
    if (!text.empty()) std::mbstowcs(&out[0], text.c_str(), out.size());
    return out;
}

std::wstring MStringHelper::cnvCHAR2StdWString(const char* text)
{
    // A named copy, because widen() takes a non-constant reference.
    std::string bytes(text ? text : "");
    return widen(bytes);
}

std::string MStringHelper::trim(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
    } else {
        // The tail goes first, so that first stays a valid index: "  ab " becomes "  ab", then
        // "ab".
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, first);
    }
    return text;
}

namespace {
// Bytes go through unsigned char: toupper of a negative char is undefined.
char upperByte(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lowerByte(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
wchar_t upperUnit(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }
wchar_t lowerUnit(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }

// Changes the string it is given and returns that same string; the callers' by-value return makes
// the copy.
template <class String, class Map>
String& mapEach(String& text, Map map)
{
    for (auto& c : text) c = map(c);
    return text;
}
}  // namespace

std::string MStringHelper::toUpper(std::string& text) { return mapEach(text, upperByte); }
std::string MStringHelper::toLower(std::string& text) { return mapEach(text, lowerByte); }
std::wstring MStringHelper::toUpper(std::wstring& text) { return mapEach(text, upperUnit); }
std::wstring MStringHelper::toLower(std::wstring& text) { return mapEach(text, lowerUnit); }

// Chosen for constants and temporaries; a plain variable binds to the overload above and is
// changed.
std::string MStringHelper::toUpper(const std::string& text)
{
    std::string copy(text);
    return mapEach(copy, upperByte);
}

std::string MStringHelper::toLower(const std::string& text)
{
    std::string copy(text);
    return mapEach(copy, lowerByte);
}

std::wstring MStringHelper::toUpper(const std::wstring& text)
{
    std::wstring copy(text);
    return mapEach(copy, upperUnit);
}

std::wstring MStringHelper::toLower(const std::wstring& text)
{
    std::wstring copy(text);
    return mapEach(copy, lowerUnit);
}

}  // namespace TMStringHelper
