// Text and value helpers, and the class library's number texts they stand on.
#include <gtest/gtest.h>

#include "winutil/textHelpers.h"
#include "Classes.h"
#include "SysUtils.h"

#include <clocale>
#include <cmath>
#include <string>

using TMStringHelper::MStringHelper;

namespace {

// Puts a decimal separator in place for one test and the user's own back afterwards.
class DecimalSeparator {
public:
    // The member initialiser copies the global settings before the body changes them, so the saved
    // copy still holds the old separator.
    explicit DecimalSeparator(WideChar separator) : saved_(FormatSettings) { FormatSettings.DecimalSeparator = separator; }
    ~DecimalSeparator() { FormatSettings = saved_; }

private:
    TFormatSettings saved_;
};

// Switches the C runtime to the user's locale for one test (ANSI code page 1252 here).
class UserCLocale {
public:
    // Calling setlocale with a null name only asks for the current locale. The text it returns may
    // be overwritten by the next setlocale call, so it is copied into a string before the body
    // switches.
    UserCLocale() : saved_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, ""); }
    ~UserCLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

}  // namespace

TEST(FindInStringList, WholeItemsWithCaseAndFirstMatch)
{
    TStringList list;
    list.Add(_D("alpha"));
    list.Add(_D("Beta"));
    list.Add(_D("beta"));
    list.Add(_D("beta"));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "c" of "ck" would be read as part of the character code.
    list.Add(UnicodeString(_D("zur\x00FC" "ck")));
    EXPECT_EQ(findInStringList(&list, "alpha"), 0);
    EXPECT_EQ(findInStringList(&list, "beta"), 2) << "the first exact match, not the case-insensitive one";
    EXPECT_EQ(findInStringList(&list, "ALPHA"), -1);
    EXPECT_EQ(findInStringList(&list, "alph"), -1);
    EXPECT_EQ(findInStringList(&list, AnsiString(UnicodeString(_D("zur\x00FC" "ck")))), 4)
        << "the 8-bit text is read in the ANSI code page";
    // A missing list and an empty list both answer -1, so a caller needs no check of its own
    // before searching.
    EXPECT_EQ(findInStringList(nullptr, "alpha"), -1);
    TStringList empty;
    EXPECT_EQ(findInStringList(&empty, ""), -1);
}

TEST(GetSaveInt, FallsBackToTheDefaultForAnythingButAnInteger)
{
    // 2147483647 is the largest int and is still taken as a number, while 99999999999 overflows
    // and gives the default. No valid row expects 99, so a 99 can only be the default.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"", 99}, {"12a", 99}, {"99999999999", 99}, {"1.5", 99}, {"-7", -7}, {"42", 42}, {"2147483647", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(getSaveInt(c.text, 99), c.expected) << c.text;
}

TEST(FloatToStr, GeneralFormatWithFifteenSignificantDigits)
{
    // Fifteen digits hide the binary remainder: 0.1 + 0.2 is stored as about 0.30000000000000004
    // and comes out as 0.3. 123456789012345 has exactly fifteen digits before the point and stays
    // plain, while 1e15 would need sixteen and changes to exponent form. On the small side 0.00001
    // is still plain and 1.5e-7 is not.
    struct Case {
        double value;
        const WideChar* expected;
    } cases[] = {
        {0.0, _D("0")},
        {3.5, _D("3.5")},
        {100.0, _D("100")},
        {-0.125, _D("-0.125")},
        {0.1 + 0.2, _D("0.3")},
        {1.0 / 3.0, _D("0.333333333333333")},
        {123456789012345.0, _D("123456789012345")},
        {1e15, _D("1E15")},
        {-2.5e20, _D("-2.5E20")},
        {0.00001, _D("0.00001")},
        {1.5e-7, _D("1.5E-7")},
    };
    // Both settings are passed explicitly, so the results don't depend on the global
    // FormatSettings of the machine.
    TFormatSettings dot;
    dot.DecimalSeparator = _D('.');
    TFormatSettings comma;
    comma.DecimalSeparator = _D(',');
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, dot), UnicodeString(c.expected)) << c.value;
    }
    EXPECT_EQ(FloatToStr(-2.5, comma), UnicodeString(_D("-2,5")));
    EXPECT_EQ(FloatToStr(1.5e-7, comma), UnicodeString(_D("1,5E-7")));
}

TEST(StrToFloat, AcceptsOnlyTheSettingsSeparator)
{
    TFormatSettings comma;
    comma.DecimalSeparator = _D(',');
    // Blanks around the number are accepted, but not between sign and digits. "1.234,5" fails
    // because the dot isn't taken as a thousands separator, and "1e999" because it lies beyond the
    // range of a double.
    struct Case {
        const WideChar* text;
        bool ok;
        double value;
    } cases[] = {
        {_D("1,5"), true, 1.5},     {_D(" -2,5e3 "), true, -2500.0}, {_D(",5"), true, 0.5},
        {_D("+7"), true, 7.0},      {_D("1.5"), false, 0},           {_D("1.234,5"), false, 0},
        {_D(","), false, 0},        {_D("1e"), false, 0},            {_D("1e999"), false, 0},
        {_D(""), false, 0},         {_D("12a"), false, 0},           {_D("- 1"), false, 0},
    };
    for (const Case& c : cases) {
        // No accepted row yields -1.0, so finding it afterwards proves that the variable was not
        // written.
        double value = -1.0;
        EXPECT_EQ(TryStrToFloat(c.text, value, comma), c.ok) << UnicodeString(c.text);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << UnicodeString(c.text);
        } else {
            EXPECT_EQ(value, -1.0) << "a rejected text leaves the value alone";
            EXPECT_THROW(StrToFloat(c.text, comma), EConvertError) << UnicodeString(c.text);
        }
    }
}

TEST(GetSqlDoubleAsString, WritesTheNumberWithADotUnderEveryLocale)
{
    // The text is converted to a number and written out again, which is why "3.50" loses its last
    // zero. Text that is no number gives the second argument, 2.5, written in the same form.
    struct Case {
        const WideChar* text;
        const WideChar* expected;
    } cases[] = {
        {_D("3.50"), _D("3.5")},
        {_D("-0.125"), _D("-0.125")},
        {_D("1234567.25"), _D("1234567.25")},
        {_D("12"), _D("12")},
        {_D("abc"), _D("2.5")},
        {_D(""), _D("2.5")},
        {_D("1.2.3"), _D("2.5")},
    };
    for (WideChar separator : {_D('.'), _D(',')}) {
        // Built anew in each pass, so the user's settings are back before the next separator is
        // set.
        DecimalSeparator locale(separator);
        for (const Case& c : cases) {
            EXPECT_EQ(getSqlDoubleAsString(c.text, 2.5), UnicodeString(c.expected))
                << UnicodeString(c.text) << " with separator " << UnicodeString(separator);
        }
    }
    // A comma is the decimal separator only where the locale says so.
    {
        DecimalSeparator locale(_D(','));
        EXPECT_EQ(getSqlDoubleAsString(_D("1,5"), 2.5), UnicodeString(_D("1.5")));
    }
    {
        // The same "1,5" that counted as a number under the comma is unreadable here and falls
        // back to the default.
        DecimalSeparator locale(_D('.'));
        EXPECT_EQ(getSqlDoubleAsString(_D("1,5"), 2.5), UnicodeString(_D("2.5")));
    }
}

TEST(GetBoolValFromSQL, OnlyOneWahrAndTrueAsWritten)
{
    // White space is removed at both ends only, so "  True \t\r\n" counts and "1 1" does not. The
    // comparison that follows respects letter case.
    struct Case {
        const WideChar* text;
        bool expected;
    } cases[] = {
        {_D("1"), true},      {_D("True"), true}, {_D("  True \t\r\n"), true}, {_D("Wahr"), true},
        {_D("true"), false},  {_D("TRUE"), false}, {_D("yes"), false},        {_D("0"), false},
        {_D(""), false},      {_D("1 1"), false},  {_D("wahr"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(getBoolValFromSQL(c.text), c.expected) << UnicodeString(c.text);
}

TEST(GetDoubleValFromSQL, DotOrCommaAndNoDefault)
{
    for (WideChar separator : {_D('.'), _D(',')}) {
        DecimalSeparator locale(separator);
        EXPECT_DOUBLE_EQ(getDoubleValFromSQL(_D("3.5")), 3.5);
        EXPECT_DOUBLE_EQ(getDoubleValFromSQL(_D("3,5")), 3.5);
        EXPECT_DOUBLE_EQ(getDoubleValFromSQL(_D(" -0.25\t")), -0.25);
        EXPECT_DOUBLE_EQ(getDoubleValFromSQL(_D("7")), 7.0);
        // A text with both separators is refused under either setting: the comma is never skipped
        // as a thousands separator. With no default to fall back on, the error reaches the caller
        // as an exception.
        EXPECT_THROW(getDoubleValFromSQL(_D("1,234.5")), EConvertError);
        EXPECT_THROW(getDoubleValFromSQL(_D("")), EConvertError);
        EXPECT_THROW(getDoubleValFromSQL(_D("abc")), EConvertError);
    }
}

TEST(RPos, SearchesBackwardIgnoringCase)
{
    // Positions count from 1 and 0 means not found. A start of -1 searches from the end; any other
    // start is the last position at which a match may begin, itself included. For "abcABC" and
    // "bc" the last fit is 6 - 2 + 1 = 5, where "BC" matches; from 4 the search passes "AB" and
    // "cA" and stops at 2.
    struct Case {
        const WideChar* text;
        const WideChar* pattern;
        int start;
        int expected;
    } cases[] = {
        {_D("a.b.c"), _D("."), -1, 4},
        {_D("a.b.c"), _D("."), 3, 2},
        {_D("a.b.c"), _D("."), 4, 4},
        {_D("a.b.c"), _D("."), 1, 0},
        {_D("a.b.c"), _D("."), 0, 0},
        {_D("a.b.c"), _D("."), 99, 4},       // clipped to the last place the pattern fits
        {_D("abc"), _D("abcd"), -1, 0},      // longer than the text
        {_D("abc"), _D("B"), -1, 2},
        {_D("abcABC"), _D("bc"), -1, 5},     // the pattern fits from 5 at the latest
        {_D("abcABC"), _D("bc"), 4, 2},
        {_D("x\x00C4y"), _D("\x00E4"), -1, 2},  // letter case of the user's locale
        {_D(""), _D("a"), -1, 0},
        {_D("a.b"), _D("A"), -1, 1},         // found at the very first position
        {_D("ab"), _D("ab"), -1, 1},         // the whole text
        {_D("a.b.c"), _D("a."), 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RPos(c.text, c.pattern, c.start), c.expected)
            << UnicodeString(c.text) << " / " << UnicodeString(c.pattern) << " from " << c.start;
    }
}

TEST(Utf8ToWinLatin1, KeepsTheLowByteOfEveryCodePoint)
{
    // Each continuation byte adds six bits and only the low eight bits of the sum remain. For 0xC3
    // followed by "A" (0x41) that is 3 * 64 + 1 = 0xC1. For the five-byte row, 0x81 and 0xA4 give
    // 1 * 64 + 0x24 = 0x64, the letter "d".
    struct Case {
        const char* utf8;
        const char* ansi;  // the expected bytes in the ANSI code page
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA4", "\xE4"},                  // U+00E4
        {"a\xC3", "a"},                        // cut off at the end
        {"\xE2\x82\xAC" "x", "\xAC" "x"},      // U+20AC keeps its low byte 0xAC
        {"\xF0\x9F\x98\xBA!", ":!"},           // four bytes: U+1F63A keeps 0x3A
        {"\xF8\x88\x80\x81\xA4z", "dz"},       // five bytes: the last two make 0x64
        {"\x80\xBF" "a\xFC\xFF" "b", "ab"},    // stray continuation bytes and 0xFC..0xFF are skipped
        {"\xC3" "A", "\xC1"},                  // the following byte is not checked
        {"x\xE2\x82", "x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The expected bytes take the way through AnsiString, so they are read in the system's
        // ANSI code page, whichever that is.
        EXPECT_EQ(Utf8ToWinLatin1(c.utf8), UnicodeString(AnsiString(c.ansi))) << c.utf8;
    }
    EXPECT_EQ(Utf8ToWinLatin1("\xC3\xA4"), UnicodeString(_D("\x00E4"))) << "on a Windows-1252 system";
    EXPECT_TRUE(Utf8ToWinLatin1(nullptr).IsEmpty());
}

TEST(GetNumOfChars, CountsBytesUpToTheFirstZero)
{
    EXPECT_EQ(getNumOfChars("C:\\a:b", ':'), 2);
    EXPECT_EQ(getNumOfChars("C:\\a:b", '\\'), 1);
    EXPECT_EQ(getNumOfChars("abc", 'x'), 0);
    EXPECT_EQ(getNumOfChars("", ':'), 0);
    EXPECT_EQ(getNumOfChars("abc", '\0'), 0);
    // The explicit length of 4 keeps the embedded zero in the string. The second colon lies behind
    // it and is not counted.
    EXPECT_EQ(getNumOfChars(AnsiString(std::string("a:\0:", 4)), ':'), 1);
    EXPECT_EQ(getNumOfChars("\xE4\xE4", '\xE4'), 2);
}

TEST(MStringHelper, TrimRemovesOnlySpacesAndChangesTheArgument)
{
    // Tabs and line ends are no spaces here: "\t a\n " loses its last character only, because the
    // tab shields the space behind it.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"   ", ""}, {"", ""}, {"  a b  ", "a b"}, {"\t a\n ", "\t a\n"}, {"x", "x"}, {" x", "x"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(MStringHelper::trim(text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(text, c.expected) << "the argument itself is trimmed";
    }
}

TEST(MStringHelper, CaseChangeInPlaceOrOnACopy)
{
    std::string narrow = "Setup.EXE";
    EXPECT_EQ(MStringHelper::toLower(narrow), "setup.exe");
    EXPECT_EQ(narrow, "setup.exe");
    // The input is the text already lowered two lines above, since the call on a non-const string
    // changes the string itself.
    EXPECT_EQ(MStringHelper::toUpper(narrow), "SETUP.EXE");
    EXPECT_EQ(narrow, "SETUP.EXE");

    const std::string fixedNarrow = "Setup.EXE";
    EXPECT_EQ(MStringHelper::toLower(fixedNarrow), "setup.exe");
    EXPECT_EQ(MStringHelper::toUpper(fixedNarrow), "SETUP.EXE");
    EXPECT_EQ(fixedNarrow, "Setup.EXE");
    // A temporary can't bind to a non-const reference, so this call takes the overload that works
    // on a copy.
    EXPECT_EQ(MStringHelper::toUpper(std::string("a1-b")), "A1-B");

    std::wstring wide = L"VantrelDL.exe";
    EXPECT_EQ(MStringHelper::toLower(wide), L"vantreldl.exe");
    EXPECT_EQ(wide, L"vantreldl.exe");
    EXPECT_EQ(MStringHelper::toUpper(wide), L"VANTRELDL.EXE");
    EXPECT_EQ(wide, L"VANTRELDL.EXE");

    const std::wstring fixedWide = L"VantrelDL.exe";
    EXPECT_EQ(MStringHelper::toLower(fixedWide), L"vantreldl.exe");
    EXPECT_EQ(MStringHelper::toUpper(fixedWide), L"VANTRELDL.EXE");
    EXPECT_EQ(fixedWide, L"VantrelDL.exe");
}

TEST(MStringHelper, CaseChangeFollowsTheCRuntimeLocale)
{
    // In the "C" locale only ASCII letters have another case; bytes above 0x7F stay as they are.
    std::string high = "a\xE4\xFF";
    EXPECT_EQ(MStringHelper::toUpper(high), "A\xE4\xFF");
    EXPECT_EQ(MStringHelper::toLower(std::string("\xC4Z")), "\xC4z");

    // From here to the end of the test the user's locale applies; the checks above must come first
    // because they need the "C" locale.
    UserCLocale userLocale;
    EXPECT_EQ(MStringHelper::toUpper(std::string("a\xE4")), "A\xC4");
    EXPECT_EQ(MStringHelper::toLower(std::string("\xC4Z")), "\xE4z");
    EXPECT_EQ(MStringHelper::toUpper(std::wstring(L"\x00E4x")), L"\x00C4X");
    // U+0416 has no place in code page 1252, yet it changes to U+0436: the wide version is not
    // limited to the characters of the code page.
    EXPECT_EQ(MStringHelper::toLower(std::wstring(L"\x00C4\x0416")), L"\x00E4\x0436");
}

TEST(MStringHelper, NarrowAndWidenKeepTheLength)
{
    std::wstring ascii = L"vantrelDL.exe";
    EXPECT_EQ(MStringHelper::narrow(ascii), "vantrelDL.exe");
    std::wstring empty;
    EXPECT_EQ(MStringHelper::narrow(empty), "");

    // The "C" locale cannot write U+4E2D: the conversion stops there and the rest stays zero.
    std::wstring unconvertible = L"a\x4E2D" L"b";
    // The result is as long as the input, three characters, so the expected string needs its
    // explicit length to include the two zeros.
    EXPECT_EQ(MStringHelper::narrow(unconvertible), std::string("a\0\0", 3));

    std::string bytes = "vantrelDL.exe";
    EXPECT_EQ(MStringHelper::widen(bytes), L"vantrelDL.exe");
    // Still in the "C" locale, where the byte 0xE4 becomes the character with the same number.
    EXPECT_EQ(MStringHelper::cnvCHAR2StdWString("x\xE4"), L"x\x00E4");
    EXPECT_EQ(MStringHelper::cnvCHAR2StdWString(""), L"");
    EXPECT_EQ(MStringHelper::cnvCHAR2StdWString(nullptr), L"");

    UserCLocale userLocale;
    std::wstring euro = L"\x20AC";
    EXPECT_EQ(MStringHelper::narrow(euro), "\x80") << "code page 1252 holds the euro sign at 0x80";
    std::string euroByte = "\x80";
    // Taking over the byte's number would give U+0080 instead, so this shows that widening goes
    // through the code page.
    EXPECT_EQ(MStringHelper::widen(euroByte), L"\x20AC");
}
