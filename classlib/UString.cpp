/*
 * Implements the string operations on top of a standard wide string that counts from 0, while
 * callers count from 1. Searches therefore add 1 to what they find and use 0 for "absent", and
 * index arguments lose 1 after their range check. Case changes, trimming and SubString return new
 * strings; Insert and Delete change the object and return it for chaining. Conversions between
 * encodings go through strconv, and integer parsing rests on TryStrToInt.
 */
#include "UString.h"
#include "SysUtils.h"

#include <algorithm>
#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
WideStdString digits(long long value)
{
    // std::to_string yields only ASCII digits and a minus sign, so widening char by char is exact.
    std::string narrow = std::to_string(value);
    return WideStdString(narrow.begin(), narrow.end());
}

// Covers the space and the control characters below it, tab, line breaks and NUL included, but not
// the no-break space U+00A0.
bool isBlank(WideChar c) { return c <= 0x20; }
}  // namespace

UnicodeString::UnicodeString(const WideChar* text) : data_(text ? text : _D("")) {}

UnicodeString::UnicodeString(const WideChar* text, int length)
{
    // Takes exactly length characters, so embedded NULs survive; a null pointer or a length of 0
    // or less leaves the string empty.
    if (text && length > 0) data_.assign(text, static_cast<size_t>(length));
}

UnicodeString::UnicodeString(const char* ansiText)
    : data_(ansiText ? strconv::ansiToWide(ansiText) : WideStdString())
{
}

UnicodeString::UnicodeString(const AnsiString& ansi) : data_(strconv::ansiToWide(ansi.str())) {}
UnicodeString::UnicodeString(int value) : data_(digits(value)) {}
// Widening to long long keeps large values positive: 4294967295 does not become -1.
UnicodeString::UnicodeString(unsigned value) : data_(digits(value)) {}
UnicodeString::UnicodeString(long long value) : data_(digits(value)) {}

WideChar& UnicodeString::operator[](int index)
{
    if (index < 1 || index > Length()) throw ERangeError(UnicodeString(_D("String index out of range (")) + UnicodeString(index) + _D(")"));
    return data_[static_cast<size_t>(index - 1)];
}

WideChar UnicodeString::operator[](int index) const
{
    if (index < 1 || index > Length()) throw ERangeError(UnicodeString(_D("String index out of range (")) + UnicodeString(index) + _D(")"));
    return data_[static_cast<size_t>(index - 1)];
}

UnicodeString UnicodeString::SubString(int start, int count) const
{
    // Positions before 1 use up part of count: SubString(-1, 4) becomes start 1, count 2.
    if (start < 1) { count += start - 1; start = 1; }
    if (count <= 0 || start > Length()) return UnicodeString();
    // substr itself stops at the end of the text when count reaches past it.
    return UnicodeString(data_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

int UnicodeString::Pos(const UnicodeString& what) const
{
    // find would report an empty text at offset 0, giving position 1; here it counts as absent.
    if (what.IsEmpty()) return 0;
    size_t at = data_.find(what.data_);
    return at == WideStdString::npos ? 0 : static_cast<int>(at) + 1;
}

int UnicodeString::LastDelimiter(const UnicodeString& delimiters) const
{
    // Matches any single character of delimiters, not the whole text: "a\b:c" with "\:" gives 4.
    size_t at = data_.find_last_of(delimiters.data_);
    return at == WideStdString::npos ? 0 : static_cast<int>(at) + 1;
}

bool UnicodeString::IsDelimiter(const UnicodeString& delimiters, int index) const
{
    if (index < 1 || index > Length()) return false;
    return delimiters.data_.find(data_[static_cast<size_t>(index - 1)]) != WideStdString::npos;
}

UnicodeString UnicodeString::LowerCase() const
{
    WideStdString out = data_;
#ifdef _WIN32
    // The length is passed explicitly, so an embedded NUL does not end the conversion.
    if (!out.empty()) CharLowerBuffW(out.data(), static_cast<DWORD>(out.size()));
#else
    for (auto& c : out) c = static_cast<WideChar>(std::towlower(c));
#endif
    return UnicodeString(std::move(out));
}

UnicodeString UnicodeString::UpperCase() const
{
    WideStdString out = data_;
#ifdef _WIN32
    if (!out.empty()) CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
#else
    for (auto& c : out) c = static_cast<WideChar>(std::towupper(c));
#endif
    return UnicodeString(std::move(out));
}

UnicodeString UnicodeString::Trim() const { return TrimLeft().TrimRight(); }

UnicodeString UnicodeString::TrimLeft() const
{
    size_t i = 0;
    while (i < data_.size() && isBlank(data_[i])) ++i;
    // For a text of blanks only, i equals the size, which substr accepts and answers with an empty
    // string.
    return UnicodeString(data_.substr(i));
}

UnicodeString UnicodeString::TrimRight() const
{
    size_t n = data_.size();
    while (n > 0 && isBlank(data_[n - 1])) --n;
    return UnicodeString(data_.substr(0, n));
}

int UnicodeString::ToInt() const
{
    int value = 0;
    if (!TryStrToInt(*this, value))
        throw EConvertError(_D("'") + *this + _D("' is not a valid integer value"));
    return value;
}

int UnicodeString::ToIntDef(int fallback) const
{
    int value = 0;
    // The fallback depends on whether parsing succeeded, not on the value, so "0" gives 0.
    return TryStrToInt(*this, value) ? value : fallback;
}

UnicodeString& UnicodeString::Insert(const UnicodeString& what, int index)
{
    if (index < 1) index = 1;
    // Positions outside the text are pulled to its ends: 0 inserts at the front, anything beyond
    // Length() + 1 appends.
    if (index > Length() + 1) index = Length() + 1;
    data_.insert(static_cast<size_t>(index - 1), what.data_);
    return *this;
}

UnicodeString& UnicodeString::Delete(int index, int count)
{
    // Unlike SubString, a start below 1 deletes nothing. A count past the end is cut by erase:
    // "abc" with Delete(2, 10) leaves "a".
    if (index >= 1 && index <= Length() && count > 0) data_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    return *this;
}

std::string UnicodeString::toUtf8() const { return strconv::wideToUtf8(data_); }
UnicodeString UnicodeString::fromUtf8(const std::string& utf8) { return UnicodeString(strconv::utf8ToWide(utf8)); }

AnsiString::AnsiString(const UnicodeString& text) : data_(strconv::wideToAnsi(text.str())) {}
