// The string types, string lists and path functions that everything else stands on.
#include <gtest/gtest.h>

#include "Classes.h"

// Pins down the conventions that callers of the string, number, path and list functions depend on:
// positions that start at 1, strict number parsing, where a path is cut, and CR LF as the joining
// line break. Each test builds its own values, so their order does not matter. Only the last one
// touches the disk, writing a file in the current directory and removing it again.
TEST(UnicodeString, OneBasedPositionsAndClippedSubstrings)
{
    UnicodeString s(_D("C:\\Program Files\\vantrelDL\\setup.exe"));
    EXPECT_EQ(s.Pos(_D("Program")), 4);
    EXPECT_EQ(s.Pos(_D("absent")), 0);
    // The argument is a set of characters, not a substring: the last backslash, at 27, wins over
    // the colon at 2.
    EXPECT_EQ(s.LastDelimiter(_D("\\:")), 27);
    EXPECT_EQ(s.SubString(1, 2), UnicodeString(_D("C:")));
    EXPECT_EQ(s.SubString(0, 3), UnicodeString(_D("C:")));  // a start before 1 eats into the count
    // A count beyond the end is cut to what is left, here one unit.
    EXPECT_EQ(s.SubString(s.Length(), 10), UnicodeString(_D("e")));
    EXPECT_TRUE(s.SubString(s.Length() + 1, 1).IsEmpty());
    EXPECT_EQ(s[1], _D('C'));
    EXPECT_THROW(s[0], ERangeError);
    EXPECT_THROW(s[s.Length() + 1], ERangeError);
}

TEST(UnicodeString, ConversionsKeepEveryLetter)
{
    // "zurück" with u-umlaut, a Greek letter and a character outside the BMP.
    const std::string utf8 = "zur\xC3\xBC" "ck \xCE\xA9 \xF0\x9F\x98\x80";
    // The literal is split after \xBC because the c of "ck" would otherwise be read as another hex
    // digit.
    UnicodeString s = UnicodeString::fromUtf8(utf8);
    // 6 for the word, 1 for the Greek letter, 2 for the blanks and 2 for the surrogate pair.
    EXPECT_EQ(s.Length(), 11);  // the emoji takes two UTF-16 units
    EXPECT_EQ(s[4], static_cast<WideChar>(0x00FC));
    EXPECT_EQ(s.toUtf8(), utf8);
    EXPECT_EQ(UnicodeString(AnsiString("plain")), UnicodeString(_D("plain")));
    EXPECT_EQ(UnicodeString(-42), UnicodeString(_D("-42")));
}

// Blanks around the number and the hex prefixes 0x and $ are accepted; 2147483648 is one more than
// an int can hold.
TEST(Numbers, StrToIntAcceptsOnlyWholeNumbers)
{
    struct Case {
        const WideChar* text;
        bool ok;
        int value;
    } cases[] = {
        {_D("17"), true, 17},   {_D(" -5 "), true, -5},     {_D("0x1F"), true, 31},
        {_D("$10"), true, 16},  {_D("2147483647"), true, 2147483647},
        {_D("2147483648"), false, 0}, {_D(""), false, 0}, {_D("12a"), false, 0}, {_D("1.5"), false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << UnicodeString(c.text);
        if (c.ok) {
            EXPECT_EQ(value, c.value) << UnicodeString(c.text);
        } else {
            // The throwing form must refuse the same inputs as the Try form.
            EXPECT_THROW(StrToInt(c.text), EConvertError) << UnicodeString(c.text);
        }
    }
    EXPECT_EQ(StrToIntDef(_D("x"), 7), 7);
}

TEST(Numbers, FixedFormatRoundsToSignificantDigitsFirst)
{
    TFormatSettings dot;
    TFormatSettings comma;
    comma.DecimalSeparator = _D(',');
    // Three significant digits turn 15.27 into 15.3, and two decimals then pad it to 15.30.
    EXPECT_EQ(FloatToStrF(15.27, ffFixed, 3, 2, dot), UnicodeString(_D("15.30")));
    EXPECT_EQ(FloatToStrF(19.5, ffFixed, 3, 2, dot), UnicodeString(_D("19.50")));
    // Here three digits keep 0.126 whole, so the two decimals do the rounding.
    EXPECT_EQ(FloatToStrF(0.126, ffFixed, 3, 2, dot), UnicodeString(_D("0.13")));
    EXPECT_EQ(FloatToStrF(15.27, ffFixed, 3, 2, comma), UnicodeString(_D("15,30")));
}

TEST(Paths, PartsOfAFileName)
{
#ifdef _WIN32
    const UnicodeString file = _D("C:\\a b\\setup.tar.exe");
    EXPECT_EQ(ExtractFilePath(file), UnicodeString(_D("C:\\a b\\")));
    EXPECT_EQ(ExtractFileDir(file), UnicodeString(_D("C:\\a b")));
    // The root keeps its backslash, since "C:" alone would mean the drive's current directory.
    EXPECT_EQ(ExtractFileDir(_D("C:\\x")), UnicodeString(_D("C:\\")));
    EXPECT_EQ(IncludeTrailingPathDelimiter(_D("")), UnicodeString(_D("\\")));
#else
    const UnicodeString file = _D("/a b/setup.tar.exe");
    EXPECT_EQ(ExtractFilePath(file), UnicodeString(_D("/a b/")));
#endif
    EXPECT_EQ(ExtractFileName(file), UnicodeString(_D("setup.tar.exe")));
    // Only the part after the last dot is the extension, so ".tar" stays in the name.
    EXPECT_EQ(ExtractFileExt(file), UnicodeString(_D(".exe")));
    EXPECT_EQ(ChangeFileExt(file, _D(".ini")), ExtractFilePath(file) + _D("setup.tar.ini"));
    EXPECT_EQ(ChangeFileExt(_D("noext"), _D(".ini")), UnicodeString(_D("noext.ini")));
    EXPECT_EQ(IncludeTrailingPathDelimiter(ExtractFilePath(file)), ExtractFilePath(file));
}

TEST(StringList, TextSplitsEveryLineBreakAndJoinsWithCrLf)
{
    TStringList list;
    list.SetText(_D("a\r\nb\nc\rd\r\n"));
    // The closing line break ends "d" and does not start a fifth line.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], UnicodeString(_D("d")));
    EXPECT_EQ(list.Text(), UnicodeString(_D("a\r\nb\r\nc\r\nd\r\n")));
    list.SetText(_D("\r\nfirst"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list[0].IsEmpty());
    // The search ignores case until CaseSensitive is set.
    EXPECT_EQ(list.IndexOf(_D("FIRST")), 1);
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf(_D("FIRST")), -1);
    EXPECT_THROW(list.Get(2), EStringListError);
}

TEST(StringList, FilesRoundTripInEachEncoding)
{
    const UnicodeString name = _D("strings-roundtrip.txt");
    TStringList lines;
    lines.Add(UnicodeString::fromUtf8("f\xC3\xBCr alle"));
    lines.Add(_D("[PREFERENCES]"));
    for (TEncodingKind kind : {TEncodingKind::Ansi, TEncodingKind::Utf8, TEncodingKind::Unicode}) {
        lines.SaveToFile(name, kind);
        TStringList back;
        // No encoding is passed here, so loading has to work it out from the file.
        back.LoadFromFile(name);
        EXPECT_EQ(back.Text(), lines.Text());
    }
    DeleteFile(name);
    TStringList none;
    EXPECT_THROW(none.LoadFromFile(_D("no-such-file.txt")), EFOpenError);
}
