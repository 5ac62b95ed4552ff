// Text and value helpers: lookup, parsing, searching and converting text and standard strings.
#pragma once

#include "Classes.h"

#include <string>

// Index of the first item that equals `text` exactly (case-sensitive, whole item); -1 when
// none does or there is no list.
int findInStringList(TStringList* list, AnsiString text);

// The integer value of `text`, or `defaultValue` when the text is empty or not a number.
int getSaveInt(AnsiString text, int defaultValue);

// A number text that uses "." as decimal separator (as databases write it), re-written by
// the general number format with "." as separator; `defaultValue` when it cannot be read.
UnicodeString getSqlDoubleAsString(UnicodeString text, double defaultValue);

// True for "1", "Wahr" and "True" (case-sensitive) once blanks around the text are gone.
bool getBoolValFromSQL(UnicodeString text);

// The number of a text written with "." or "," as decimal separator.
// EConvertError when it is not a number (also the empty text and 1,234.5).
double getDoubleValFromSQL(UnicodeString text);

// Backward, case-insensitive search: the 1-based position of the last match of `pattern`
// that starts at or before `start` (-1: from the end), 0 when there is none.
int RPos(UnicodeString text, UnicodeString pattern, int start);

// Reads zero-terminated UTF-8 and keeps the low 8 bits of every code point, read through the
// ANSI code page. Stray continuation bytes are skipped, a sequence cut off at the end is dropped.
UnicodeString Utf8ToWinLatin1(const char* bytes);

// The number of bytes of `text` equal to `c`, up to the first zero byte.
int getNumOfChars(AnsiString text, char c);

namespace TMStringHelper {

// Conversions and case changes of the standard strings under the C runtime's current locale.
// Overloads taking a non-constant reference change the argument itself and return a copy;
// those taking a constant reference leave the argument alone.
class MStringHelper {
public:
    MStringHelper() = delete;

    // As many bytes as the argument has characters (wcstombs); unfilled bytes stay zero.
    static std::string narrow(std::wstring& text);
    // As many characters as the argument has bytes (mbstowcs); unfilled characters stay zero.
    static std::wstring widen(std::string& text);
    // widen() of a zero-terminated byte string; an empty result for a null pointer.
    static std::wstring cnvCHAR2StdWString(const char* text);

    // Removes leading and trailing blanks (0x20 only) from the argument; returns a copy.
    static std::string trim(std::string& text);

    static std::string toUpper(std::string& text);
    static std::string toUpper(const std::string& text);
    static std::string toLower(std::string& text);
    static std::string toLower(const std::string& text);
    static std::wstring toUpper(std::wstring& text);
    static std::wstring toUpper(const std::wstring& text);
    static std::wstring toLower(std::wstring& text);
    static std::wstring toLower(const std::wstring& text);
};

}  // namespace TMStringHelper
