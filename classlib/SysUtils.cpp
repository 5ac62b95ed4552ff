// Portable run-time functions: paths, numbers, letter case.
#include "SysUtils.h"

#include <cerrno>
#include <clocale>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Positions count from 1 and LastDelimiter gives 0 when it finds none, so a bare file name yields
// an empty path.
UnicodeString ExtractFilePath(const UnicodeString& fileName)
{
    return fileName.SubString(1, fileName.LastDelimiter(CLASSLIB_PATH_DELIMITERS));
}

UnicodeString ExtractFileDir(const UnicodeString& fileName)
{
    // For "C:\dir\a.txt" the delimiter at 7 is dropped, giving "C:\dir". For "C:\a.txt" the one at
    // 3 follows a colon and stays, giving "C:\" as the folder.
    int at = fileName.LastDelimiter(CLASSLIB_PATH_DELIMITERS);
    // Keep the delimiter of a root ("C:\") and of a drive ("C:").
    if (at > 1 && fileName[at] == PathDelim && !fileName.IsDelimiter(CLASSLIB_PATH_DELIMITERS, at - 1)) --at;
    return fileName.SubString(1, at);
}

UnicodeString ExtractFileName(const UnicodeString& fileName)
{
    // Without a delimiter this is 0 and the whole text is the name.
    int at = fileName.LastDelimiter(CLASSLIB_PATH_DELIMITERS);
    return fileName.SubString(at + 1, fileName.Length() - at);
}

UnicodeString ExtractFileExt(const UnicodeString& fileName)
{
    // The dot is searched together with the path delimiters, so a dot in a folder name does not
    // count: in "a.b\c" the last hit is the backslash and the extension is empty.
    int at = fileName.LastDelimiter(UnicodeString(CLASSLIB_PATH_DELIMITERS) + _D("."));
    if (at > 0 && fileName[at] == _D('.')) return fileName.SubString(at, fileName.Length() - at + 1);
    return UnicodeString();
}

UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension)
{
    int at = fileName.LastDelimiter(UnicodeString(CLASSLIB_PATH_DELIMITERS) + _D("."));
    // Without an extension the cut lies one past the end, so the whole name is kept and the
    // extension appended. The new extension must bring its own dot.
    if (at == 0 || fileName[at] != _D('.')) at = fileName.Length() + 1;
    return fileName.SubString(1, at - 1) + extension;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path)
{
    // Only PathDelim counts here: on Windows "C:" becomes "C:\" and an empty path becomes a lone
    // delimiter.
    if (!path.IsEmpty() && path[path.Length()] == PathDelim) return path;
    return path + UnicodeString(PathDelim);
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path)
{
    // Removes a single delimiter, and that of a root as well: "C:\" becomes "C:".
    if (!path.IsEmpty() && path[path.Length()] == PathDelim) return path.SubString(1, path.Length() - 1);
    return path;
}

UnicodeString IntToStr(long long value) { return UnicodeString(value); }

// Reads an optional sign, then decimal digits, or hexadecimal ones after "0x" or "$". `value` is
// written only on success.
bool TryStrToInt(const UnicodeString& text, int& value)
{
    std::string narrow;
    const UnicodeString trimmed = text.Trim();
    for (WideChar c : trimmed.str()) {
        // Anything beyond ASCII is refused before the cast to char could cut it short.
        if (c > 0x7F) return false;
        narrow += static_cast<char>(c);
    }
    if (narrow.empty()) return false;
    bool negative = false;
    size_t i = 0;
    if (narrow[0] == '-' || narrow[0] == '+') { negative = narrow[0] == '-'; i = 1; }
    int base = 10;
    if (narrow.size() > i + 1 && narrow[i] == '0' && (narrow[i + 1] == 'x' || narrow[i + 1] == 'X')) { base = 16; i += 2; }
    else if (i < narrow.size() && narrow[i] == '$') { base = 16; ++i; }
    // Catches a sign or a prefix with no digits after it, such as "-" or "0x".
    if (i >= narrow.size()) return false;
    long long result = 0;
    for (; i < narrow.size(); ++i) {
        char c = narrow[i];
        int d = (c >= '0' && c <= '9') ? c - '0'
              : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        result = result * base + d;
        // Allows 2147483648, the magnitude of INT_MIN, and stops long inputs before `result` can
        // overflow.
        if (result > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) result = -result;
    // Refuses 2147483648 without a minus sign. Hexadecimal input does not wrap either: "$FFFFFFFF"
    // fails instead of giving -1.
    if (result > INT_MAX || result < INT_MIN) return false;
    value = static_cast<int>(result);
    return true;
}

int StrToInt(const UnicodeString& text) { return text.ToInt(); }
int StrToIntDef(const UnicodeString& text, int fallback) { return text.ToIntDef(fallback); }

UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& settings)
{
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    char buffer[128];
    // Round to the significant digits first; the fixed form then pads with zeros.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    // Reading the text back gives the rounded number: 1234.5678 at precision 6 becomes 1234.57,
    // which prints as "1234.5700" with 4 digits.
    double rounded = std::strtod(buffer, nullptr);
    // Taken from the rounded value, because rounding can add a digit: 999.96 at precision 4 is
    // 1000, with exponent 3. Zero has no logarithm and is handled apart.
    int exponent = rounded == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    // A value with more whole digits than `precision` switches to the exponent form, which ignores
    // `digits`: 123456 at precision 5 gives "1.2346E+05".
    if (format == ffExponent || ((format == ffFixed || format == ffGeneral || format == ffNumber) && exponent >= precision)) {
        std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", digits, rounded);
    }
    UnicodeString out(buffer);
    for (WideChar& c : out.str())
        if (c == _D('.')) c = settings.DecimalSeparator;
    return out;
}

UnicodeString LowerCase(const UnicodeString& text) { return text.LowerCase(); }
UnicodeString UpperCase(const UnicodeString& text) { return text.UpperCase(); }
bool SameText(const UnicodeString& a, const UnicodeString& b) { return a.LowerCase() == b.LowerCase(); }
bool AnsiSameText(const UnicodeString& a, const UnicodeString& b) { return SameText(a, b); }
UnicodeString Trim(const UnicodeString& text) { return text.Trim(); }

UnicodeString SingleLine(const UnicodeString& text)
{
    WideStdString line;
    for (WideChar c : text.str()) {
        const bool blank = c == _D('\r') || c == _D('\n') || c == _D(' ');
        // Drops a blank at the start or after another blank, so "\r\n" leaves a single one. Tabs
        // are not blanks here and pass through unchanged.
        if (blank && (line.empty() || line.back() == _D(' '))) continue;
        line += blank ? _D(' ') : c;
    }
    while (!line.empty() && line.back() == _D(' ')) line.pop_back();
    return UnicodeString(std::move(line));
}

namespace {
// The significant digits of a positive finite `value` rounded to `precision` digits, without
// trailing zeros, and its decimal exponent: 1234.5 gives "12345" and 3. Only the digits and
// the exponent of the C runtime's "%e" text are read, so its locale's decimal point does not
// matter (and the program does without the large tables of std::to_chars).
void significantDigits(double value, int precision, std::string& digits, int& exponent)
{
    char buffer[64];
    // One digit stands before the point, hence `precision - 1` decimals.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    const std::string text(buffer);
    // Text for infinity or NaN has no exponent to find, which is why the caller must sort those
    // out first.
    const size_t e = text.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    exponent = 0;
    size_t i = e + 1;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    // Leading zeros do no harm: "e-05" gives 5, negated below.
    for (; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');
    if (negative) exponent = -exponent;
}

// Accepts ASCII digits only, so the casts to char in TryStrToFloat lose nothing.
bool isAsciiDigit(WideChar c) { return c >= _D('0') && c <= _D('9'); }
}  // namespace

UnicodeString FloatToStr(double value) { return FloatToStr(value, FormatSettings); }

UnicodeString FloatToStr(double value, const TFormatSettings& settings)
{
    if (std::isnan(value)) return UnicodeString(_D("NAN"));
    if (std::isinf(value)) return UnicodeString(value < 0 ? _D("-INF") : _D("INF"));
    // Negative zero compares equal too and loses its sign.
    if (value == 0.0) return UnicodeString(_D("0"));

    // A double holds 15 significant decimal digits reliably; a 17-digit text would show binary
    // residue. The sum of 0.1 and 0.2 prints as "0.3".
    constexpr int precision = 15;
    std::string digits;
    int exponent = 0;
    significantDigits(std::fabs(value), precision, digits, exponent);

    WideStdString out;
    if (value < 0) out += _D('-');
    auto append = [&out](const std::string& ascii) {
        for (char c : ascii) out += static_cast<WideChar>(c);
    };
    // 1e15 has exponent 15 and prints as "1E15"; 0.00001 has exponent -5 and stays fixed, while
    // 0.000001 becomes "1E-6".
    if (exponent >= precision || exponent < -5) {
        out += static_cast<WideChar>(digits[0]);
        if (digits.size() > 1) {
            out += settings.DecimalSeparator;
            append(digits.substr(1));
        }
        out += _D('E');
        if (exponent < 0) out += _D('-');
        append(std::to_string(exponent < 0 ? -exponent : exponent));
    } else if (exponent >= 0) {
        // The number of digits before the separator. 1234.5 has digits "12345" and exponent 3, so
        // 4 go in front; 1000 has only "1" left and gets three zeros back.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            append(digits + std::string(whole - digits.size(), '0'));
        } else {
            append(digits.substr(0, whole));
            out += settings.DecimalSeparator;
            append(digits.substr(whole));
        }
    } else {
        out += _D('0');
        out += settings.DecimalSeparator;
        // 0.05 has digit "5" and exponent -2, so one zero goes between the separator and the
        // digit.
        append(std::string(static_cast<size_t>(-exponent - 1), '0') + digits);
    }
    return UnicodeString(std::move(out));
}

bool TryStrToFloat(const UnicodeString& text, double& value) { return TryStrToFloat(text, value, FormatSettings); }

bool TryStrToFloat(const UnicodeString& text, double& value, const TFormatSettings& settings)
{
    // Rewritten as "-123.45e-6" with the C runtime's own decimal point for strtod.
    const WideStdString trimmed = text.Trim().str();
    const size_t n = trimmed.size();
    std::string canonical;
    size_t i = 0;
    if (i < n && (trimmed[i] == _D('+') || trimmed[i] == _D('-'))) {
        if (trimmed[i] == _D('-')) canonical += '-';
        ++i;
    }
    // Counts the digits on both sides of the separator, so ".5" and "5." are accepted but a lone
    // separator is not.
    int mantissaDigits = 0;
    for (; i < n && isAsciiDigit(trimmed[i]); ++i, ++mantissaDigits) canonical += static_cast<char>(trimmed[i]);
    if (i < n && trimmed[i] == settings.DecimalSeparator) {
        canonical += *std::localeconv()->decimal_point;
        for (++i; i < n && isAsciiDigit(trimmed[i]); ++i, ++mantissaDigits) canonical += static_cast<char>(trimmed[i]);
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (trimmed[i] == _D('e') || trimmed[i] == _D('E'))) {
        canonical += 'e';
        ++i;
        if (i < n && (trimmed[i] == _D('+') || trimmed[i] == _D('-'))) {
            if (trimmed[i] == _D('-')) canonical += '-';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < n && isAsciiDigit(trimmed[i]); ++i, ++exponentDigits) canonical += static_cast<char>(trimmed[i]);
        // An exponent mark must be followed by digits: "1e" and "1e-" are refused.
        if (exponentDigits == 0) return false;
    }
    // Left-over characters make the text invalid, for example the comma of "1,000" when the
    // decimal separator is a dot.
    if (i != n) return false;

    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // spoil the test below.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(canonical.c_str(), &end);
    // Too large or too small for a double is no number.
    if (errno == ERANGE || end != canonical.c_str() + canonical.size()) return false;
    value = parsed;
    return true;
}

double StrToFloat(const UnicodeString& text) { return StrToFloat(text, FormatSettings); }

double StrToFloat(const UnicodeString& text, const TFormatSettings& settings)
{
    double value = 0.0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(_D("'") + text + _D("' is not a valid floating point value"));
    return value;
}
