// Portable run-time functions: paths, numbers, letter case.
#include "SysUtils.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

UnicodeString ExtractFilePath(const UnicodeString& fileName)
{
    return fileName.SubString(1, fileName.LastDelimiter(CLASSLIB_PATH_DELIMITERS));
}

UnicodeString ExtractFileDir(const UnicodeString& fileName)
{
    int at = fileName.LastDelimiter(CLASSLIB_PATH_DELIMITERS);
    // Keep the delimiter of a root ("C:\") and of a drive ("C:").
    if (at > 1 && fileName[at] == PathDelim && !fileName.IsDelimiter(CLASSLIB_PATH_DELIMITERS, at - 1)) --at;
    return fileName.SubString(1, at);
}

UnicodeString ExtractFileName(const UnicodeString& fileName)
{
    int at = fileName.LastDelimiter(CLASSLIB_PATH_DELIMITERS);
    return fileName.SubString(at + 1, fileName.Length() - at);
}

UnicodeString ExtractFileExt(const UnicodeString& fileName)
{
    int at = fileName.LastDelimiter(UnicodeString(CLASSLIB_PATH_DELIMITERS) + _D("."));
    if (at > 0 && fileName[at] == _D('.')) return fileName.SubString(at, fileName.Length() - at + 1);
    return UnicodeString();
}

UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension)
{
    int at = fileName.LastDelimiter(UnicodeString(CLASSLIB_PATH_DELIMITERS) + _D("."));
    if (at == 0 || fileName[at] != _D('.')) at = fileName.Length() + 1;
    return fileName.SubString(1, at - 1) + extension;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path)
{
    if (!path.IsEmpty() && path[path.Length()] == PathDelim) return path;
    return path + UnicodeString(PathDelim);
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path)
{
    if (!path.IsEmpty() && path[path.Length()] == PathDelim) return path.SubString(1, path.Length() - 1);
    return path;
}

UnicodeString IntToStr(long long value) { return UnicodeString(value); }

bool TryStrToInt(const UnicodeString& text, int& value)
{
    std::string narrow;
    const UnicodeString trimmed = text.Trim();
    for (WideChar c : trimmed.str()) {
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
    if (i >= narrow.size()) return false;
    long long result = 0;
    for (; i < narrow.size(); ++i) {
        char c = narrow[i];
        int d = (c >= '0' && c <= '9') ? c - '0'
              : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        result = result * base + d;
        if (result > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) result = -result;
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
    double rounded = std::strtod(buffer, nullptr);
    int exponent = rounded == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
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
