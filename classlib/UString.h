// UnicodeString (UTF-16, 1-based positions) and AnsiString (bytes in the ANSI code page).
#pragma once

#include <string>
#include <cstdint>

#ifdef _WIN32
using WideChar = wchar_t;
#define _D(s) L##s
#else
using WideChar = char16_t;
#define _D(s) u##s
#endif

using WideStdString = std::basic_string<WideChar>;

class AnsiString;

class UnicodeString {
public:
    UnicodeString() = default;
    UnicodeString(const WideChar* text);
    UnicodeString(const WideChar* text, int length);
    UnicodeString(WideStdString text) : data_(std::move(text)) {}
    UnicodeString(WideChar ch) : data_(1, ch) {}
    // Narrow text is taken as being in the ANSI code page, like AnsiString.
    UnicodeString(const char* ansiText);
    UnicodeString(const AnsiString& ansi);
    // A number in decimal.
    explicit UnicodeString(int value);
    explicit UnicodeString(unsigned value);
    explicit UnicodeString(long long value);

    int Length() const { return static_cast<int>(data_.size()); }
    bool IsEmpty() const { return data_.empty(); }
    const WideChar* c_str() const { return data_.c_str(); }
    const WideChar* w_str() const { return data_.c_str(); }
    // On a temporary the text is moved out, so `for (c : f().str())` never dangles.
    const WideStdString& str() const& { return data_; }
    WideStdString& str() & { return data_; }
    WideStdString str() && { return std::move(data_); }

    // 1-based character access; out of range throws ERangeError.
    WideChar& operator[](int index);
    WideChar operator[](int index) const;

    // 1-based substring; out-of-range parts are clipped, as the class library does.
    UnicodeString SubString(int start, int count) const;
    // 1-based position of the first occurrence, 0 when absent.
    int Pos(const UnicodeString& what) const;
    // 1-based position of the last character that is one of delimiters, 0 when none.
    int LastDelimiter(const UnicodeString& delimiters) const;
    bool IsDelimiter(const UnicodeString& delimiters, int index) const;

    UnicodeString LowerCase() const;
    UnicodeString UpperCase() const;
    UnicodeString Trim() const;
    UnicodeString TrimLeft() const;
    UnicodeString TrimRight() const;

    // Decimal (or 0x hexadecimal) integer; EConvertError on anything else.
    int ToInt() const;
    int ToIntDef(int fallback) const;

    UnicodeString& Insert(const UnicodeString& what, int index);
    UnicodeString& Delete(int index, int count);
    void SetLength(int length) { data_.resize(length > 0 ? length : 0); }

    UnicodeString& operator+=(const UnicodeString& other) { data_ += other.data_; return *this; }
    UnicodeString& operator+=(WideChar ch) { data_ += ch; return *this; }

    friend UnicodeString operator+(const UnicodeString& a, const UnicodeString& b) { return UnicodeString(a.data_ + b.data_); }
    friend UnicodeString operator+(const UnicodeString& a, const WideChar* b) { return UnicodeString(a.data_ + b); }
    friend UnicodeString operator+(const WideChar* a, const UnicodeString& b) { return UnicodeString(a + b.data_); }
    friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.data_ == b.data_; }
    friend bool operator!=(const UnicodeString& a, const UnicodeString& b) { return a.data_ != b.data_; }
    friend bool operator<(const UnicodeString& a, const UnicodeString& b) { return a.data_ < b.data_; }
    friend bool operator==(const UnicodeString& a, const WideChar* b) { return a.data_ == b; }
    friend bool operator!=(const UnicodeString& a, const WideChar* b) { return a.data_ != b; }

    // UTF-8 is the encoding of our test output and of host-side tools.
    std::string toUtf8() const;
    static UnicodeString fromUtf8(const std::string& utf8);

private:
    WideStdString data_;
};

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* text) : data_(text ? text : "") {}
    AnsiString(std::string bytes) : data_(std::move(bytes)) {}
    // Converts to the ANSI code page; characters it lacks become '?'.
    AnsiString(const UnicodeString& text);

    int Length() const { return static_cast<int>(data_.size()); }
    bool IsEmpty() const { return data_.empty(); }
    const char* c_str() const { return data_.c_str(); }
    const std::string& str() const& { return data_; }
    std::string str() && { return std::move(data_); }

    AnsiString& operator+=(const AnsiString& other) { data_ += other.data_; return *this; }
    friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.data_ + b.data_); }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.data_ == b.data_; }
    friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.data_ != b.data_; }

private:
    std::string data_;
};

// The one place where text changes encoding.
namespace strconv {
// ANSI code page (CP_ACP) on Windows, UTF-8 on the build host.
WideStdString ansiToWide(const std::string& ansi);
std::string wideToAnsi(const WideStdString& wide);
WideStdString utf8ToWide(const std::string& utf8);
std::string wideToUtf8(const WideStdString& wide);
// True when the ANSI code page gives the text back unchanged.
bool fitsAnsi(const WideStdString& wide);
}  // namespace strconv

// For test diagnostics.
#include <ostream>
inline std::ostream& operator<<(std::ostream& os, const UnicodeString& s) { return os << s.toUtf8(); }
