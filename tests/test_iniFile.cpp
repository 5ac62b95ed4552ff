// INI files: TIniFile over the profile API and TReadStringListFromIniFile with its list
// encodings, checked against the file as the profile API and its bytes show it.
#include <gtest/gtest.h>

#include "IniFiles.h"
#include "WinHandle.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedModalUI.h"
#include "winutil/iniFile.h"

#include <string>
#include <vector>

namespace {

// Used as the default of a read, it tells an absent key from one with an empty value. It works as
// long as no test stores this text.
const UnicodeString missing = _D("<missing>");

// Non-ANSI text for every ANSI code page that Wine picks for a Western locale.
const UnicodeString wideName = UnicodeString::fromUtf8("\xCE\xA9mega \xE6\xBC\xA2\xE5\xAD\x97");
// Built from wideName, which is defined above it in the same file, so it is initialised first.
const UnicodeString wideText = UnicodeString::fromUtf8("C:\\Users\\\xC5\x81ukasz\\") + wideName;

using testfiles::ScratchFolder;

// The profile API's own answer, `missing` when the key is not there.
UnicodeString rawRead(const UnicodeString& file, const UnicodeString& section, const UnicodeString& key)
{
    // The call returns the number of characters without the terminating null, and the string is
    // built from that count. The buffer must stay larger than the longest value written here, 5000
    // characters, or the answer would be cut without an error.
    std::vector<wchar_t> buffer(65536);
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), missing.c_str(), buffer.data(),
                                       static_cast<DWORD>(buffer.size()), file.c_str());
    return UnicodeString(buffer.data(), static_cast<int>(n));
}

// The marker keeps a file that can't be read apart from an empty one.
std::string fileBytes(const UnicodeString& file)
{
    std::string bytes;
    if (!fileio::readAll(file, bytes)) return "<no file>";
    return bytes;
}

// A failed ASSERT_TRUE leaves just this helper; the calling test is marked as failed but runs on.
void putFile(const UnicodeString& file, const std::string& bytes) { ASSERT_TRUE(fileio::writeAll(file, bytes)); }

// Keeps the file open so that it can be read but not written. (The tests run as root,
// for whom Wine lets a write through a read-only attribute.)
unique_hfile denyWriting(const UnicodeString& file)
{
    // Sharing is granted for reading only, so opening the file for writing fails as long as the
    // returned handle lives. Callers must keep the handle in a variable and have to write the file
    // first, since OPEN_EXISTING creates nothing.
    return unique_hfile(
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Copies the items so that a failed comparison covers the whole list, count and order included.
std::vector<UnicodeString> linesOf(const TStrings& list)
{
    std::vector<UnicodeString> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

using Names = std::vector<UnicodeString>;

}  // namespace

// ---- TIniFile ----

TEST(IniFile, WrittenValuesReadBackThroughTheProfileApi)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("values.ini");
    // The values are the ones a simple implementation loses: an empty text, further equals signs
    // behind the first, a backslash at the end, 5000 characters, and characters that the ANSI code
    // page lacks.
    struct Case {
        const char* name;
        UnicodeString key, value;
    } cases[] = {
        {"plain", _D("plain"), _D("hello")},
        {"empty", _D("empty"), UnicodeString()},
        {"equals sign inside", _D("eq"), _D("a=b=c")},
        {"path", _D("programPath"), _D("C:\\Programs\\Tarnwick IT Solutions LTD\\vantrelDL\\")},
        {"beyond the first read buffer", _D("long"), UnicodeString(WideStdString(5000, L'x'))},
        {"outside the ANSI code page", _D("wide"), wideText},
    };
    TIniFile ini(file);
    for (const Case& c : cases) ini.WriteString(_D("values"), c.key, c.value);
    // A second object reads the values back, and rawRead asks the profile API directly, so nothing
    // can pass merely because the writer remembered it.
    TIniFile other(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawRead(file, _D("values"), c.key), c.value);
        EXPECT_EQ(other.ReadString(_D("values"), c.key, missing), c.value);
    }
}

TEST(IniFile, DefaultOnlyForMissingKeysAndKeptAsGiven)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("defaults.ini");
    putFile(file, "[s]\r\nempty=\r\nvalue=1\r\n");
    TIniFile ini(file);
    // A key with nothing behind the equals sign counts as present, so its empty value wins over
    // the default.
    EXPECT_EQ(ini.ReadString(_D("s"), _D("empty"), _D("def")), UnicodeString());
    // The profile API strips trailing blanks from a default it is given, so the two blanks survive
    // only if ReadString handles a missing key itself.
    EXPECT_EQ(ini.ReadString(_D("s"), _D("absent"), _D("def  ")), UnicodeString(_D("def  ")));
    EXPECT_EQ(ini.ReadString(_D("absent"), _D("value"), _D("def")), UnicodeString(_D("def")));
    // Section and key names are matched without regard to case, as the profile API does it.
    EXPECT_EQ(ini.ReadString(_D("S"), _D("VALUE"), _D("def")), UnicodeString(_D("1")));
    EXPECT_EQ(TIniFile(dir / _D("no such file.ini")).ReadString(_D("s"), _D("value"), _D("def")),
              UnicodeString(_D("def")));
}

TEST(IniFile, ReadsSeeTheFileAsItIsNow)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("changing.ini");
    TIniFile reader(file);
    TIniFile writer(file);
    writer.WriteString(_D("s"), _D("k"), _D("first"));
    EXPECT_EQ(reader.ReadString(_D("s"), _D("k"), missing), UnicodeString(_D("first")));
    // Written past both objects, so a value cached by the reader would come back as "first".
    putFile(file, "[s]\r\nk=changed behind its back\r\n");
    EXPECT_EQ(reader.ReadString(_D("s"), _D("k"), missing), UnicodeString(_D("changed behind its back")));
    writer.WriteString(_D("s"), _D("k"), _D("third"));
    EXPECT_EQ(reader.ReadString(_D("s"), _D("k"), missing), UnicodeString(_D("third")));
}

TEST(IniFile, AnsiFileStaysAnsiUntilATextNeedsMore)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("encoding.ini");
    TIniFile ini(file);
    ini.WriteString(_D("defaults"), _D("documentsPath"), _D("C:\\users\\Public\\Documents\\"));
    // "[defaults]" has ten characters. A byte-order mark or two-byte characters at the start would
    // make these ten bytes differ.
    EXPECT_EQ(fileBytes(file).substr(0, 10), "[defaults]") << "a new file with ANSI text is written as ANSI";

    ini.WriteString(_D("defaults"), _D("programPath"), wideText);
    const std::string bytes = fileBytes(file);
    // FF FE is the byte-order mark of little-endian UTF-16. The path stored earlier as ANSI has to
    // survive the change, which the next check asks the profile API.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "the file became UTF-16 with a byte-order mark";
    EXPECT_EQ(rawRead(file, _D("defaults"), _D("documentsPath")), UnicodeString(_D("C:\\users\\Public\\Documents\\")));
    EXPECT_EQ(rawRead(file, _D("defaults"), _D("programPath")), wideText);

    const UnicodeString fresh = dir / _D("fresh.ini");
    // Here the value is plain and the section name alone needs UTF-16, so names have to be
    // examined as well as values.
    TIniFile(fresh).WriteString(wideName, _D("k"), _D("v"));
    EXPECT_EQ(fileBytes(fresh).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(rawRead(fresh, wideName, _D("k")), UnicodeString(_D("v")));
}

TEST(IniFile, RefusesTextThatWouldChangeTheFilesStructure)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("structure.ini");
    const std::string before = "[s]\r\nk=v\r\n";
    // Each text would be read back as something else. The first value would open a section [evil],
    // the key "a=b" would come back as key "a" with value "b=v", and ";k" would be a comment. The
    // value with the null character is built with its length, 7, because a plain literal would end
    // at "cut".
    struct Case {
        const char* name;
        UnicodeString section, key, value;
    } cases[] = {
        {"line break in the value", _D("s"), _D("k"), _D("one\r\n[evil]\r\nx=y")},
        {"line feed in the value", _D("s"), _D("k"), _D("one\ntwo")},
        {"NUL in the value", _D("s"), _D("k"), UnicodeString(WideStdString(L"cut\0off", 7))},
        {"equals sign in the key", _D("s"), _D("a=b"), _D("v")},
        {"empty key", _D("s"), UnicodeString(), _D("v")},
        {"key that reads as a section", _D("s"), _D("[t]"), _D("v")},
        {"key that reads as a comment", _D("s"), _D(";k"), _D("v")},
        {"line break in the key", _D("s"), _D("a\r\nb"), _D("v")},
        {"empty section", UnicodeString(), _D("k"), _D("v")},
        {"bracket in the section", _D("a]b"), _D("k"), _D("v")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is put back before each case, so the byte comparison shows the effect of this
        // one refused write.
        putFile(file, before);
        TIniFile ini(file);
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException);
        EXPECT_EQ(fileBytes(file), before);
    }
}

TEST(IniFile, WriteFailuresRaiseAndLeaveTheFile)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString locked = dir / _D("locked.ini");
    const std::string before = "[s]\r\nk=v\r\n";
    putFile(locked, before);
    // The content has to be in place before the lock, as the handle also keeps the test itself
    // from writing.
    unique_hfile lock = denyWriting(locked);
    ASSERT_TRUE(lock);
    const UnicodeString noFolder = dir / _D("no such folder\\x.ini");

    // Both failures are tried with a plain and a wide text, because text outside ANSI may first
    // need the file turned into UTF-16, and that step must fail without leaving a changed file.
    struct Case {
        const char* name;
        UnicodeString file;
        UnicodeString value;
    } cases[] = {
        {"file locked against writing", locked, _D("new")},
        {"file locked against writing, text outside ANSI", locked, wideText},
        {"missing folder", noFolder, _D("new")},
        {"missing folder, text outside ANSI", noFolder, wideText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniFile ini(c.file);
        EXPECT_THROW(ini.WriteString(_D("s"), _D("k"), c.value), EIniFileException);
        EXPECT_THROW(ini.WriteInteger(_D("s"), _D("n"), 5), EIniFileException);
        EXPECT_THROW(ini.EraseSection(_D("s")), EIniFileException);
    }
    EXPECT_THROW(TIniFile(locked).DeleteKey(_D("s"), _D("k")), EIniFileException);
    EXPECT_EQ(fileBytes(locked), before);
    // The lock still shares reading, so the old value can be checked while the handle is open.
    EXPECT_EQ(rawRead(locked, _D("s"), _D("k")), UnicodeString(_D("v")));
    EXPECT_FALSE(DirectoryExists(dir / _D("no such folder")));
}

TEST(IniFile, RefusesNamesThatNoFileCanHave)
{
    // The braces are needed: with round brackets the statement would declare a function named
    // UnicodeString that returns a TIniFile, and nothing would be constructed.
    EXPECT_THROW(TIniFile{UnicodeString()}, EIniFileException);
    // The 11 characters include the null in the middle. A C-style call would stop there and use
    // "a.ini" instead.
    EXPECT_THROW(TIniFile(UnicodeString(WideStdString(L"a.ini\0b.ini", 11))), EIniFileException);
    // "C:\\" is three characters long, so with MAX_PATH more the name is over the limit in any
    // case.
    EXPECT_THROW(TIniFile(UnicodeString(_D("C:\\")) + UnicodeString(WideStdString(MAX_PATH, L'n'))), EIniFileException);
    EXPECT_EQ(TIniFile(_D("C:\\x\\y.ini")).FileName(), UnicodeString(_D("C:\\x\\y.ini")));
}

TEST(IniFile, ListsSectionsAndKeys)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("lists.ini");
    putFile(file, "[one]\r\na=1\r\nB=2\r\n[two]\r\n[three]\r\nc=3\r\n");
    TIniFile ini(file);
    TStringList list;
    // The old entry shows that reading replaces the list instead of adding to it.
    list.Add(_D("stale"));
    ini.ReadSections(&list);
    EXPECT_EQ(linesOf(list), (Names{_D("one"), _D("two"), _D("three")}));
    // The section is found in any case, but the key names come back as the file spells them, so
    // "B" keeps its capital.
    ini.ReadSection(_D("ONE"), &list);
    EXPECT_EQ(linesOf(list), (Names{_D("a"), _D("B")}));
    ini.ReadSection(_D("two"), &list);
    EXPECT_EQ(linesOf(list), Names{});
    // An absent section and an empty one both give an empty list; SectionExists is what tells a
    // present section from an absent one.
    ini.ReadSection(_D("absent"), &list);
    EXPECT_EQ(linesOf(list), Names{});

    EXPECT_TRUE(ini.SectionExists(_D("Two")));
    EXPECT_FALSE(ini.SectionExists(_D("four")));
    EXPECT_TRUE(ini.ValueExists(_D("one"), _D("b")));
    EXPECT_FALSE(ini.ValueExists(_D("one"), _D("c")));
    EXPECT_FALSE(ini.ValueExists(_D("absent"), _D("a")));
}

TEST(IniFile, ManyKeysAreAllListed)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("many.ini");
    std::string bytes = "[s]\r\n";
    // The names come to 5490 characters, or 5890 with a terminator for each. A list read with too
    // small a buffer would be cut, so the count and the last name are both checked.
    for (int i = 0; i < 400; ++i) bytes += "key_number_" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    putFile(file, bytes);
    TStringList keys;
    TIniFile(file).ReadSection(_D("s"), &keys);
    ASSERT_EQ(keys.Count(), 400);
    EXPECT_EQ(keys[399], UnicodeString(_D("key_number_399")));
}

TEST(IniFile, DeletesKeysAndSections)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("delete.ini");
    putFile(file, "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
    TIniFile ini(file);
    // The key is stored as "x", so deletion ignores case too. Deleting a key that isn't there, in
    // the next line, must not throw.
    ini.DeleteKey(_D("a"), _D("X"));
    ini.DeleteKey(_D("a"), _D("not there"));
    EXPECT_EQ(rawRead(file, _D("a"), _D("x")), missing);
    EXPECT_EQ(rawRead(file, _D("a"), _D("y")), UnicodeString(_D("2")));
    ini.EraseSection(_D("b"));
    EXPECT_EQ(rawRead(file, _D("b"), _D("z")), missing);
    // The section's heading line is gone as well, not just its keys, while section [a] is left
    // alone.
    EXPECT_FALSE(ini.SectionExists(_D("b")));
    EXPECT_EQ(rawRead(file, _D("a"), _D("y")), UnicodeString(_D("2")));
}

TEST(IniFile, NumbersAndTruthValues)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("numbers.ini");
    putFile(file, "[n]\r\nhex=0x10\r\nword=abc\r\nneg=-12\r\n");
    TIniFile ini(file);
    // The smallest int is written as a difference because 2147483648 by itself doesn't fit an int.
    ini.WriteInteger(_D("n"), _D("written"), -2147483647 - 1);
    ini.WriteBool(_D("n"), _D("yes"), true);
    ini.WriteBool(_D("n"), _D("no"), false);
    EXPECT_EQ(rawRead(file, _D("n"), _D("written")), UnicodeString(_D("-2147483648")));
    EXPECT_EQ(rawRead(file, _D("n"), _D("yes")), UnicodeString(_D("1")));
    EXPECT_EQ(rawRead(file, _D("n"), _D("no")), UnicodeString(_D("0")));
    // A value with the prefix 0x is read as hexadecimal, giving 16. Text that is no number gives
    // the default, 7, just like a missing key.
    EXPECT_EQ(ini.ReadInteger(_D("n"), _D("hex"), 7), 16);
    EXPECT_EQ(ini.ReadInteger(_D("n"), _D("word"), 7), 7);
    EXPECT_EQ(ini.ReadInteger(_D("n"), _D("neg"), 7), -12);
    EXPECT_EQ(ini.ReadInteger(_D("n"), _D("absent"), 7), 7);
    // For TIniFile any number but 0 is true, so -12 is true. The readBoolFromIni tests further
    // down expect false for negative numbers.
    EXPECT_TRUE(ini.ReadBool(_D("n"), _D("neg"), false));
    EXPECT_FALSE(ini.ReadBool(_D("n"), _D("no"), true));
    EXPECT_TRUE(ini.ReadBool(_D("n"), _D("word"), true));
}

// ---- TReadStringListFromIniFile ----

TEST(IniAccess, WithoutIniFileEveryOperationGivesItsNothingResult)
{
    ScratchFolder dir(_D("iniFileTest"));
    ScriptedModalUI ui;
    // Runs each operation on an instance that has no file. Reads must give the default back,
    // writes must return false, and the "kept" entries show that lists and vectors passed in are
    // left untouched.
    auto check = [&](TReadStringListFromIniFile& ini) {
        TStringList list;
        list.Add(_D("kept"));
        std::vector<UnicodeString> vec{_D("kept")};
        EXPECT_EQ(ini.readStringListFromIniFile(&list, _D("p")), 0);
        EXPECT_EQ(linesOf(list), Names{_D("kept")});
        EXPECT_FALSE(ini.writeStringListToIniFile(&list, _D("p"), false));
        EXPECT_EQ(ini.readIntFromIni(_D("k"), 42), 42);
        EXPECT_FALSE(ini.writeInt(_D("k"), 1));
        EXPECT_TRUE(ini.readBoolFromIni(_D("k"), true));
        EXPECT_FALSE(ini.readBoolFromIni(_D("k"), false));
        EXPECT_EQ(ini.readString(_D("k"), _D("def")), UnicodeString(_D("def")));
        EXPECT_FALSE(ini.writeString(_D("k"), _D("v")));
        ini.readStdStringVecFromIniFile(vec);
        EXPECT_EQ(vec, Names{_D("kept")});
        EXPECT_FALSE(ini.writeStdStringVecToIniFile(vec));
        EXPECT_FALSE(ini.sectionExists(_D("s")));
        EXPECT_FALSE(ini.readSection(_D("s"), &list));
        EXPECT_EQ(linesOf(list), Names{_D("kept")});
        EXPECT_FALSE(ini.keyExists(_D("k")));
        EXPECT_FALSE(ini.deleteKey(_D("k")));
    };
    {
        SCOPED_TRACE("empty file name");
        // TIniFile itself throws for an empty name, but here an empty name is an accepted way to
        // have no file, and no message appears.
        TReadStringListFromIniFile ini(UnicodeString(), _D("s"), false);
        check(ini);
    }
    {
        SCOPED_TRACE("null INI file object");
        // The cast makes the null a TIniFile pointer, so the constructor that takes an object is
        // chosen.
        TReadStringListFromIniFile ini(static_cast<TIniFile*>(nullptr), _D("s"), false);
        check(ini);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(IniAccess, RefusedFileNameIsShownAndLeavesAnInstanceWithoutFile)
{
    ScratchFolder dir(_D("iniFileTest"));
    ScriptedModalUI ui;
    // MAX_PATH characters behind the folder make the name too long for TIniFile. The constructor
    // must turn that exception into one error message and still yield a usable object.
    const UnicodeString tooLong = dir / UnicodeString(WideStdString(MAX_PATH, L'n'));
    TReadStringListFromIniFile ini(tooLong, _D("s"), false);
    // Fatal, because the lines below read the first message and would go out of bounds if there
    // were none.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_EQ(ui.messages[0].buttons, TMsgDlgButtons{mbOK});
    EXPECT_FALSE(ui.messages[0].text.IsEmpty());
    EXPECT_EQ(ini.readString(_D("k"), _D("def")), UnicodeString(_D("def")));
    EXPECT_FALSE(ini.writeString(_D("k"), _D("v")));
    EXPECT_EQ(ui.messages.size(), 1u) << "an instance without file writes nothing and says nothing";
}

TEST(IniAccess, TakesOverAGivenIniFile)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("given.ini");
    // The test keeps no pointer to the new TIniFile, so deleting it is left to the instance.
    TReadStringListFromIniFile ini(new TIniFile(file), _D("s"), true);
    EXPECT_TRUE(ini.writeString(_D("k"), _D("v")));
    EXPECT_EQ(rawRead(file, _D("s"), _D("k")), UnicodeString(_D("v")));
}

TEST(IniAccess, StringListUsesCountAndIndexKeys)
{
    // The keys are the prefix followed by "count" and by "_idx_" with a number from 0. An empty
    // prefix is replaced by the section name, so section "recent" gives "recentcount" and
    // "recent_idx_0".
    struct Case {
        const char* name;
        UnicodeString prefix, countKey, firstKey, secondKey;
    } cases[] = {
        {"section name as prefix", UnicodeString(), _D("recentcount"), _D("recent_idx_0"), _D("recent_idx_1")},
        {"own prefix", _D("files"), _D("filescount"), _D("files_idx_0"), _D("files_idx_1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir(_D("iniFileTest"));
        const UnicodeString file = dir / _D("lists.ini");
        TStringList source;
        source.Add(_D("first item"));
        source.Add(wideText);
        {
            // The writing instance is gone at the end of this block, so the checks see what
            // reached the file.
            TReadStringListFromIniFile ini(file, _D("recent"), false);
            EXPECT_TRUE(ini.writeStringListToIniFile(&source, c.prefix, false));
        }
        EXPECT_EQ(rawRead(file, _D("recent"), c.countKey), UnicodeString(_D("2")));
        EXPECT_EQ(rawRead(file, _D("recent"), c.firstKey), UnicodeString(_D("first item")));
        EXPECT_EQ(rawRead(file, _D("recent"), c.secondKey), wideText);

        TStringList target;
        target.Add(_D("stale"));
        TReadStringListFromIniFile ini(file, _D("recent"), false);
        EXPECT_EQ(ini.readStringListFromIniFile(&target, c.prefix), 2);
        EXPECT_EQ(linesOf(target), (Names{_D("first item"), wideText}));
    }
}

TEST(IniAccess, ShorterListLeavesOldItemsBehindButReadsItsOwnCount)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("shrink.ini");
    TReadStringListFromIniFile ini(file, _D("s"), false);
    // The second write replaces count and items 0 to 2, while p_idx_3 and p_idx_4 keep "old3" and
    // "old4". Reading stops at the stored count of 3, so the leftovers don't come back.
    TStringList five, three;
    for (int i = 0; i < 5; ++i) five.Add(_D("old") + IntToStr(i));
    for (int i = 0; i < 3; ++i) three.Add(_D("new") + IntToStr(i));
    ASSERT_TRUE(ini.writeStringListToIniFile(&five, _D("p"), false));
    ASSERT_TRUE(ini.writeStringListToIniFile(&three, _D("p"), false));
    EXPECT_EQ(rawRead(file, _D("s"), _D("pcount")), UnicodeString(_D("3")));
    EXPECT_EQ(rawRead(file, _D("s"), _D("p_idx_3")), UnicodeString(_D("old3")));
    EXPECT_EQ(rawRead(file, _D("s"), _D("p_idx_4")), UnicodeString(_D("old4")));
    TStringList target;
    EXPECT_EQ(ini.readStringListFromIniFile(&target, _D("p")), 3);
    EXPECT_EQ(linesOf(target), (Names{_D("new0"), _D("new1"), _D("new2")}));
}

TEST(IniAccess, StoredCountsThatAreNoUsableNumber)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("counts.ini");
    // The stored number is returned as it is, even -2, but the list then holds no items. A count
    // of 3 with two items stored gives a third, empty entry, so the list's length follows the
    // count and not the keys found.
    struct Case {
        const char* name;
        std::string count;
        int expected;
        Names items;
    } cases[] = {
        {"not a number", "abc", 0, {}},
        {"negative", "-2", -2, {}},
        {"empty", "", 0, {}},
        {"more than stored items", "3", 3, {_D("a"), _D("b"), UnicodeString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFile(file, "[s]\r\npcount=" + c.count + "\r\np_idx_0=a\r\np_idx_1=b\r\n");
        TReadStringListFromIniFile ini(file, _D("s"), false);
        TStringList target;
        // The old entry must go even when the count is unusable, unlike the case without a file,
        // where the list stays as it was.
        target.Add(_D("stale"));
        EXPECT_EQ(ini.readStringListFromIniFile(&target, _D("p")), c.expected);
        EXPECT_EQ(linesOf(target), c.items);
    }
}

TEST(IniAccess, FailedListWriteStopsAndIsShownUnlessSilent)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("locked.ini");
    const std::string before = "[s]\r\npcount=1\r\np_idx_0=old\r\n";
    putFile(file, before);
    unique_hfile lock = denyWriting(file);
    ASSERT_TRUE(lock);
    TStringList source;
    source.Add(_D("new"));
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "not silent");
        // A new recorder for each round, so the message of the loud round can't be counted in the
        // silent one.
        ScriptedModalUI ui;
        TReadStringListFromIniFile ini(file, _D("s"), false);
        EXPECT_FALSE(ini.writeStringListToIniFile(&source, _D("p"), silent));
        EXPECT_EQ(fileBytes(file), before);
        if (silent) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].type, mtError);
            EXPECT_EQ(ui.messages[0].buttons, TMsgDlgButtons{mbOK});
            // Pos counts from 1 and gives 0 when nothing is found, so this asks that the message
            // names the file.
            EXPECT_TRUE(ui.messages[0].text.Pos(_D("locked.ini")) > 0) << ui.messages[0].text;
        }
    }

    // An item that cannot be stored stops the list after the items before it.
    const UnicodeString other = dir / _D("items.ini");
    TStringList broken;
    // The count goes into the file before the items. The refused second item ends the write, so
    // the file says 3 but holds just item 0, and the third item isn't attempted.
    broken.Add(_D("fine"));
    broken.Add(_D("line\r\nbreak"));
    broken.Add(_D("never written"));
    ScriptedModalUI ui;
    TReadStringListFromIniFile ini(other, _D("s"), false);
    EXPECT_FALSE(ini.writeStringListToIniFile(&broken, _D("p"), true));
    EXPECT_EQ(rawRead(other, _D("s"), _D("pcount")), UnicodeString(_D("3")));
    EXPECT_EQ(rawRead(other, _D("s"), _D("p_idx_0")), UnicodeString(_D("fine")));
    EXPECT_EQ(rawRead(other, _D("s"), _D("p_idx_1")), missing);
    EXPECT_EQ(rawRead(other, _D("s"), _D("p_idx_2")), missing);
}

TEST(IniAccess, ReadsIntegersAndTruthValuesWithFallbacks)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("typed.ini");
    // The truth rules the table fixes: "true" and "false" count in the spellings listed, a number
    // is true when above 0, and other text gives the default. So "2" is true and "-1" is false,
    // while "yes" and an empty value follow boolDefault. For integers "true" is no number and
    // gives intDefault.
    struct Case {
        const char* stored;  // nullptr: no such key
        int intDefault, expectedInt;
        bool boolDefault, expectedBool;
    } cases[] = {
        {"42", 7, 42, false, true},      {"-7", 7, -7, true, false},     {"abc", 7, 7, true, true},
        {"", 7, 7, false, false},        {nullptr, 7, 7, true, true},    {nullptr, -3, -3, false, false},
        {"true", 7, 7, false, true},     {"True", 7, 7, false, true},    {"TRUE", 7, 7, false, true},
        {"1", 7, 1, false, true},        {"2", 7, 2, false, true},       {"false", 7, 7, true, false},
        {"FALSE", 7, 7, true, false},    {"0", 7, 0, true, false},       {"-1", 7, -1, true, false},
        {"yes", 7, 7, true, true},       {"yes", 7, 7, false, false},    {"", 7, 7, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(no key)");
        // Without a key the section still exists with another one in it, so the default comes from
        // the missing key and not from a missing section.
        putFile(file, c.stored ? "[s]\r\nk=" + std::string(c.stored) + "\r\n" : "[s]\r\nother=1\r\n");
        TReadStringListFromIniFile ini(file, _D("s"), false);
        EXPECT_EQ(ini.readIntFromIni(_D("k"), c.intDefault), c.expectedInt);
        EXPECT_EQ(ini.readBoolFromIni(_D("k"), c.boolDefault), c.expectedBool);
    }
}

TEST(IniAccess, WritesStringsAndIntegersToTheFile)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("unInstall.ini");
    ScriptedModalUI ui;
    {
        TReadStringListFromIniFile ini(file, _D("defaults"), false);
        EXPECT_TRUE(ini.writeString(_D("documentsPath"), _D("C:\\users\\Public\\Documents\\T\\vantrelDL\\")));
        // This value forces the file to UTF-16 between two plain writes, so the checks below also
        // cover the entry made before the change and those made after it.
        EXPECT_TRUE(ini.writeString(_D("programPath"), wideText));
        EXPECT_TRUE(ini.writeString(_D("startMenuPath"), _D("\\")));
        EXPECT_TRUE(ini.writeInt(_D("width"), -640));
    }
    EXPECT_EQ(rawRead(file, _D("defaults"), _D("documentsPath")),
              UnicodeString(_D("C:\\users\\Public\\Documents\\T\\vantrelDL\\")));
    EXPECT_EQ(rawRead(file, _D("defaults"), _D("programPath")), wideText);
    EXPECT_EQ(rawRead(file, _D("defaults"), _D("startMenuPath")), UnicodeString(_D("\\")));
    EXPECT_EQ(rawRead(file, _D("defaults"), _D("width")), UnicodeString(_D("-640")));
    TStringList keys;
    TIniFile(file).ReadSection(_D("defaults"), &keys);
    // The order is read from the file after the change of encoding, so neither that step nor later
    // writes may rearrange the keys.
    EXPECT_EQ(linesOf(keys), (Names{_D("documentsPath"), _D("programPath"), _D("startMenuPath"), _D("width")}))
        << "keys stay in the order written";
    EXPECT_TRUE(ui.messages.empty());
}

TEST(IniAccess, FailedStringWriteIsShownFailedIntegerWriteIsNot)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("locked.ini");
    const std::string before = "[s]\r\nk=old\r\n";
    putFile(file, before);
    unique_hfile lock = denyWriting(file);
    ASSERT_TRUE(lock);
    ScriptedModalUI ui;
    TReadStringListFromIniFile ini(file, _D("s"), false);
    // The integer write comes first, so the empty message list belongs to it alone. The string
    // write on the same locked file then has to add exactly one message.
    EXPECT_FALSE(ini.writeInt(_D("k"), 5));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ini.writeString(_D("k"), _D("new")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_EQ(ui.messages[0].buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(fileBytes(file), before);
}

TEST(IniAccess, VectorUsesTheFixedCntPrefix)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("vector.ini");
    // The prefix is "cnt_", and the usual endings follow it: "cnt_count", and "cnt__idx_0" with
    // two underscores. Since the prefix is fixed, a section has room for one vector; a second
    // would overwrite the first.
    std::vector<UnicodeString> source{_D("alpha"), wideText};
    {
        TReadStringListFromIniFile ini(file, _D("v"), false);
        EXPECT_TRUE(ini.writeStdStringVecToIniFile(source));
    }
    EXPECT_EQ(rawRead(file, _D("v"), _D("cnt_count")), UnicodeString(_D("2")));
    EXPECT_EQ(rawRead(file, _D("v"), _D("cnt__idx_0")), UnicodeString(_D("alpha")));
    EXPECT_EQ(rawRead(file, _D("v"), _D("cnt__idx_1")), wideText);

    // The old entry must disappear when the vector is read, so reading replaces the content.
    std::vector<UnicodeString> target{_D("stale")};
    TReadStringListFromIniFile(file, _D("v"), false).readStdStringVecFromIniFile(target);
    EXPECT_EQ(target, source);

    // A count that is no number reads as 0, so the vector is emptied even though an item is
    // stored.
    putFile(file, "[v]\r\ncnt_count=abc\r\ncnt__idx_0=x\r\n");
    TReadStringListFromIniFile(file, _D("v"), false).readStdStringVecFromIniFile(target);
    EXPECT_TRUE(target.empty());
}

TEST(IniAccess, VectorCountFailureIsFalseItemFailureReachesTheCaller)
{
    ScratchFolder dir(_D("iniFileTest"));
    ScriptedModalUI ui;
    const UnicodeString locked = dir / _D("locked.ini");
    putFile(locked, "[v]\r\n");
    unique_hfile lock = denyWriting(locked);
    ASSERT_TRUE(lock);
    // The count is the first thing written, and the lock makes it fail. That failure is reported
    // by the return value, not by an exception.
    std::vector<UnicodeString> fine{_D("a")};
    EXPECT_FALSE(TReadStringListFromIniFile(locked, _D("v"), false).writeStdStringVecToIniFile(fine));

    const UnicodeString file = dir / _D("vector.ini");
    std::vector<UnicodeString> broken{_D("a"), _D("line\nbreak")};
    TReadStringListFromIniFile ini(file, _D("v"), false);
    // Here the count can be written and the second item is refused because of its line feed. The
    // exception passes through to the caller, who must be ready to catch it;
    // writeStringListToIniFile returns false for the same kind of item.
    EXPECT_THROW(ini.writeStdStringVecToIniFile(broken), EIniFileException);
    // What was written before the exception stays: a count of 2 with just item 0 behind it.
    EXPECT_EQ(rawRead(file, _D("v"), _D("cnt_count")), UnicodeString(_D("2")));
    EXPECT_EQ(rawRead(file, _D("v"), _D("cnt__idx_0")), UnicodeString(_D("a")));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(IniAccess, SectionsAndKeys)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("keys.ini");
    const std::string content = "[globalSettings]\r\nlanguage=de\r\nother=1\r\n[empty]\r\n[more]\r\nx=1\r\n";
    putFile(file, content);
    TReadStringListFromIniFile ini(file, _D("globalSettings"), false);

    EXPECT_TRUE(ini.sectionExists(_D("more")));
    EXPECT_FALSE(ini.sectionExists(_D("absent")));
    TStringList list;
    list.Add(_D("stale"));
    EXPECT_TRUE(ini.readSection(_D("more"), &list));
    EXPECT_EQ(linesOf(list), Names{_D("x")});
    // The return value says whether keys were found, not whether the section exists, so an empty
    // section gives false. The list is cleared all the same.
    EXPECT_FALSE(ini.readSection(_D("empty"), &list));
    EXPECT_EQ(linesOf(list), Names{});

    EXPECT_TRUE(ini.keyExists(_D("language")));
    // Stricter than TIniFile::ValueExists, which finds a key in any case.
    EXPECT_FALSE(ini.keyExists(_D("Language"))) << "key names are compared exactly";
    EXPECT_FALSE(ini.keyExists(_D("x"))) << "only the instance's section counts";

    EXPECT_FALSE(ini.deleteKey(_D("absent")));
    // The profile API would match "Language" to "language" and delete it. The exact comparison has
    // to come before the deletion, and the unchanged bytes below prove that it does.
    EXPECT_FALSE(ini.deleteKey(_D("Language")));
    EXPECT_EQ(fileBytes(file), content);
    EXPECT_TRUE(ini.deleteKey(_D("language")));
    EXPECT_EQ(rawRead(file, _D("globalSettings"), _D("language")), missing);
    EXPECT_EQ(rawRead(file, _D("globalSettings"), _D("other")), UnicodeString(_D("1")));
}

TEST(IniAccess, DeleteKeyThatCannotBeWrittenIsNotReportedAsDeleted)
{
    ScratchFolder dir(_D("iniFileTest"));
    const UnicodeString file = dir / _D("locked.ini");
    const std::string content = "[s]\r\nk=v\r\n";
    putFile(file, content);
    unique_hfile lock = denyWriting(file);
    ASSERT_TRUE(lock);
    TReadStringListFromIniFile ini(file, _D("s"), false);
    // TIniFile::DeleteKey throws for a locked file. Here the failure becomes false, so a caller
    // can rely on true meaning that the key has left the file.
    EXPECT_FALSE(ini.deleteKey(_D("k")));
    EXPECT_EQ(fileBytes(file), content);
    EXPECT_EQ(rawRead(file, _D("s"), _D("k")), UnicodeString(_D("v")));
}
