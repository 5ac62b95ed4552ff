// Bad input for the XML layer, the language manager and the INI access: damaged,
// mis-encoded, empty, huge and hostile files give a clear error or the defaults, in
// bounded time and memory, and never cost the content that was there before.
#include <gtest/gtest.h>

#include "IniFiles.h"
#include "Menus.h"
#include "XMLDoc.h"
#include "language/TLanguageSrc.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/iniFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Test texts are held as UTF-8 bytes, so this is the step from a byte literal to the UTF-16
// strings that the code under test takes.
UnicodeString u(const std::string& utf8) { return UnicodeString::fromUtf8(utf8); }

// UTF-16LE with byte-order mark, as the language files ship.
std::string utf16(const std::string& utf8Text)
{
    // The mark U+FEFF appears as FF FE because the low byte comes first. The loop below keeps the
    // same order, so "ü" (U+00FC) becomes FC 00.
    std::string bytes = "\xFF\xFE";
    for (WideChar c : UnicodeString::fromUtf8(utf8Text).str()) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// The same without the byte-order mark.
std::string utf16NoMark(const std::string& utf8Text) { return utf16(utf8Text).substr(2); }

// Meant for text that goes through utf16 or utf16NoMark, because the declared encoding has to
// agree with the bytes. The cases that want a mismatch spell out their own declaration.
const std::string declaration16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";

// A language file whose string 500 names its code.
std::string languageFile(const std::string& code)
{
    // The text "file de" or "file es" under id 500 lets a test see from the string table alone
    // which file was loaded last.
    return utf16(declaration16 + "<Tarnwick_IT_Solutions_ltd>\r\n<Stringresource><StringRes id=\"500\" text=\"file " +
                 code + "\"/></Stringresource>\r\n</Tarnwick_IT_Solutions_ltd>\r\n");
}

// Nested entities that expand to a thousand million characters.
std::string billionLaughs()
{
    // Level 0 is the three letters "lol", and each of the nine levels above refers ten times to
    // the one below. The single &lol9; therefore stands for 10^9 copies of the word, while the
    // file itself stays under a kilobyte.
    std::string text = "<?xml version=\"1.0\"?>\r\n<!DOCTYPE lolz [\r\n<!ENTITY lol0 \"lol\">\r\n";
    for (int level = 1; level <= 9; ++level) {
        text += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) text += "&lol" + std::to_string(level - 1) + ";";
        text += "\">\r\n";
    }
    return text + "]>\r\n<lolz><Stringresource><S id=\"500\" text=\"&lol9;\"/></Stringresource></lolz>\r\n";
}

// Makes a file of `size` bytes without writing them.
void makeFileOfSize(const UnicodeString& path, LONGLONG size)
{
    // CREATE_ALWAYS replaces an older file of that name. The handle closes at the end of the
    // function, which must happen before the code under test opens the path, because it is opened
    // with no sharing.
    unique_hfile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER at;
    at.QuadPart = size;
    // The file pointer may move past the end, and SetEndOfFile then fixes the size there. No
    // content is written, so even the 200 MB file takes next to no time to make.
    ASSERT_TRUE(SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.get()));
}

// Tells apart text that was read but refused as XML (ParseError) from a file that was turned down
// for another reason, such as its size or being a folder (OtherError).
enum class Outcome { Loads, ParseError, OtherError };

Outcome loadOutcome(const UnicodeString& path, UnicodeString* message = nullptr)
{
    // Handlers are tried in order, so a parse error is caught as one even if its class also fits
    // the second handler. An exception of another type leaves the function and fails the test. The
    // message is set only on failure.
    try {
        Xml::LoadXMLDocument(path);
        return Outcome::Loads;
    } catch (const Xml::EDOMParseError& error) {
        if (message) *message = error.Message;
        return Outcome::ParseError;
    } catch (const Xml::EXMLDocError& error) {
        if (message) *message = error.Message;
        return Outcome::OtherError;
    }
}

// Each test writes its files into a scratch folder of its own.
class InScratchFolder : public ::testing::Test {
protected:
    // Tests put several cases under one name in turn, so each call has to replace the previous
    // content. The name is appended directly, which needs a folder path that ends in a separator.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    UnicodeString put(const char* name, const std::string& bytes)
    {
        UnicodeString path = folder + u(name);
        EXPECT_TRUE(fileio::writeAll(path, bytes));
        return path;
    }
    // Declared before folder, because members are initialized in order of declaration and folder
    // takes its value from this one.
    testfiles::ScratchFolder scratch{_D("badInput")};
    const UnicodeString folder = scratch.path();
};

}  // namespace

// ---- the XML layer ----

using XmlInput = InScratchFolder;

// Even a harmless internal entity has to be refused, not just the dangerous ones. The cases vary
// what is declared, the encoding, and what stands before the declaration, such as a comment of
// 300000 characters that pushes it far beyond the start of the file.
TEST_F(XmlInput, DocumentTypeDeclarationsAreRefusedBeforeTheParserSeesThem)
{
    const std::string secret = "SECRET-CONTENT";
    // The file really exists, so a parser that followed the external references below would find
    // something to read.
    UnicodeString secretPath = put("secret.txt", secret);
    const std::string body = "<r><S id=\"500\" text=\"&x;\"/></r>";
    const std::string internal = "<!DOCTYPE r [<!ENTITY x \"harmless\">]>";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"internal entity", "<?xml version=\"1.0\"?>" + internal + body},
        {"billion laughs", billionLaughs()},
        {"external entity, relative", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]>" + body},
        {"external entity, file URL",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///" + secretPath.toUtf8() + "\">]>" + body},
        {"external DTD", "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"secret.txt\"><r/>"},
        {"UTF-16 with mark", utf16(declaration16 + internal + body)},
        {"UTF-16 big-endian with mark", "\xFE\xFF" + [&] {
             // Builds the big-endian form by swapping the two bytes of each unit: "<" is 3C 00 in
             // little-endian and becomes 00 3C. The XML declaration is left out, so only the mark
             // tells the encoding.
             std::string le = utf16NoMark(internal + body), be;
             for (size_t i = 0; i + 1 < le.size(); i += 2) be += std::string{le[i + 1], le[i]};
             return be;
         }()},
        {"UTF-16 without mark, after a blank", utf16NoMark(" " + internal + body)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + internal + body},
        {"after comments and instructions", "<?xml version=\"1.0\"?>\r\n<!-- a -- b --->\r\n<?pi x?>\r\n" + internal + body},
        {"after a long comment", "<?xml version=\"1.0\"?><!--" + std::string(300000, 'c') + "-->" + internal + body},
        {"lower-case keyword", "<!doctype r><r/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnicodeString message;
        EXPECT_EQ(loadOutcome(put("dtd.xml", c.bytes), &message), Outcome::ParseError);
        // The outcome alone would prove little, since "<!doctype" in lower case is a parse error
        // in any case. The message shows that the declaration was the reason.
        EXPECT_TRUE(message.Pos(_D("document type declaration")) > 0) << message;
    }
    // In memory too. A byte-order mark character, which the parser takes, hides the
    // declaration from the look ahead: the parsed document's own type refuses it there.
    EXPECT_NO_THROW(Xml::LoadXMLData(UnicodeString(_D("\xFEFF<r/>"))));
    // The load above shows that a leading U+FEFF is accepted by itself, so what fails here is the
    // declaration behind it. The first text has no mark and the second has one, and both must end
    // in the same message.
    for (const UnicodeString& text : {u(internal + body), UnicodeString(_D("\xFEFF")) + u(internal + body)}) {
        try {
            Xml::LoadXMLData(text);
            ADD_FAILURE() << "loaded: " << text;
        } catch (const Xml::EDOMParseError& error) {
            EXPECT_TRUE(error.Message.Pos(_D("document type declaration")) > 0) << error.Message;
        }
    }
}

TEST_F(XmlInput, DeclarationLookAlikesInValidFilesStillLoad)
{
    // Text that only looks like a declaration: inside a comment, a CDATA section, a value.
    std::string text = "<?xml version=\"1.0\"?>\r\n<!-- <!DOCTYPE r> -->\r\n<r a=\"&lt;!DOCTYPE\">"
                       "<![CDATA[<!DOCTYPE r [<!ENTITY x \"y\">]>]]></r>\r\n";
    // An exception here would fail the test, so the load is itself a check. The attribute then
    // shows that &lt; was decoded, giving a value that begins like a declaration.
    auto document = Xml::LoadXMLDocument(put("lookalike.xml", text));
    EXPECT_EQ(document->DocumentElement().Attribute(_D("a")), _D("<!DOCTYPE"));
}

TEST_F(XmlInput, EncodingsAreTakenFromTheFile)
{
    // The literal is split before the "e" because a \x escape takes in every hex digit that
    // follows it, and "e" is one: "\x9Fe" would be read as a single character.
    const std::string element = "<r a=\"Gr\xC3\xBC\xC3\x9F" "e\"/>";  // "Grüße"
    // The same attribute is stored in several encodings, followed by files whose bytes contradict
    // their declaration or hold no complete document. The garbage case passes its length of 19,
    // because it contains NUL bytes at which a plain literal would end.
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"UTF-16 with mark", utf16(declaration16 + element), Outcome::Loads},
        {"UTF-16 without mark", utf16NoMark("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + element), Outcome::Loads},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + element, Outcome::Loads},
        {"UTF-8 without declaration", element, Outcome::Loads},
        {"Latin-1 as declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"Gr\xFC\xDF" "e\"/>", Outcome::Loads},
        {"Latin-1 declared as UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"Gr\xFC\xDF" "e\"/>",
         Outcome::ParseError},
        {"Latin-1 declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"Gr\xFC\xDF" "e\"/>",
         Outcome::ParseError},
        {"garbage", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\x7F\x80", 19), Outcome::ParseError},
        {"empty", "", Outcome::ParseError},
        {"only a byte-order mark", "\xFF\xFE", Outcome::ParseError},
        {"cut off", utf16(declaration16 + "<r><S id=\"500\" te"), Outcome::ParseError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnicodeString path = put("encoding.xml", c.bytes);
        EXPECT_EQ(loadOutcome(path), c.outcome);
        // Whatever the encoding on disk, the attribute must come out as the same text. Loading
        // without an error is not enough, since a wrong code page would also load and only garble
        // the two non-ASCII letters.
        if (c.outcome == Outcome::Loads) {
            EXPECT_EQ(Xml::LoadXMLDocument(path)->DocumentElement().Attribute(_D("a")), u("Gr\xC3\xBC\xC3\x9F" "e"));
        }
    }
    // A folder has a path like a file but cannot be read as one, so the error must be about
    // opening it and not about its XML.
    CreateDirectoryW((folder + _D("folder.xml")).c_str(), nullptr);
    EXPECT_EQ(loadOutcome(folder + _D("folder.xml")), Outcome::OtherError);
}

TEST_F(XmlInput, FileBeyondTheSizeLimitIsRefusedUnread)
{
    UnicodeString path = folder + _D("huge.xml");
    // 64 MB is 67108864 bytes, and one more is the smallest size over the limit.
    makeFileOfSize(path, (64LL << 20) + 1);
    UnicodeString message;
    // The file would read as zero bytes, which are not XML. If it had been read and parsed, the
    // outcome would be ParseError, so OtherError shows that the size check came first.
    EXPECT_EQ(loadOutcome(path, &message), Outcome::OtherError);
    EXPECT_TRUE(message.Pos(_D("larger than 64 MB")) > 0) << message;
}

TEST_F(XmlInput, ChildListsAnswerInAnyOrder)
{
    auto document = Xml::LoadXMLData(_D("<r><a/><b/><!--c--><d/><e/></r>"));
    Xml::IXMLNodeList children = document->DocumentElement().ChildNodes();
    // Copy and original are asked in turn for the same index, so if a list remembers its last
    // position between calls, that must stay right for both.
    Xml::IXMLNodeList copy = children;
    ASSERT_EQ(children.Count(), 5);
    // The steps repeat an index, go back, jump forward and leave the range at both ends (5 and
    // -1), where the node has an empty name. The last step returns to 0 to show that a miss does
    // not spoil later answers. The comment node counts as a child, so "d" has index 3.
    const struct {
        int index;
        const wchar_t* name;
    } steps[] = {{0, L"a"}, {1, L"b"}, {2, L"#comment"}, {2, L"#comment"}, {1, L"b"}, {4, L"e"},
                 {3, L"d"}, {4, L"e"}, {5, L""},        {-1, L""},        {0, L"a"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        EXPECT_EQ(children.Nodes(step.index).NodeName(), step.name);
        EXPECT_EQ(copy.Nodes(step.index).NodeName(), step.name);
    }
    EXPECT_EQ(children.FindNode(_D("d")).NodeName(), _D("d"));
    EXPECT_FALSE(children.FindNode(_D("x")));
}

// ---- the language manager ----

namespace {

// Starts each test with a manager that has German loaded from a good file. There is no French file
// yet: the tests put a damaged or extreme one in place and then switch to "fr".
class BadLanguageFile : public InScratchFolder {
protected:
    void SetUp() override
    {
        // The string table and the forms list do not belong to the fixture and outlive a test, so
        // they are emptied to keep one test's entries out of the next.
        stringResList.clear();
        for (const char* code : {"gb", "de", "es"}) put(("vantrelDL_" + std::string(code) + ".xml").c_str(), languageFile(code));
        // 0x0407 is the Windows language id for German (Germany). No settings.ini has been
        // written, so the language follows from this id. The last argument supplies the built-in
        // strings from which the error messages are put together.
        manager = std::make_unique<TLanguage>(0x0407, folder + _D("settings.ini"), folder, _D("vantrelDL"), _D("Forms"),
                                              &mainForm, nullptr, nullptr, nullptr, nullptr, &base);
        ASSERT_EQ(manager->currentLanguage, _D("de"));
        ASSERT_TRUE(ui.messages.empty());
    }
    void TearDown() override
    {
        // The manager goes first, while the form, the base strings and the tables it works with
        // still exist.
        manager.reset();
        stringResList.clear();
        formsList.clear();
    }

    // changeLanguage("fr") on the given file fails, tells it (unless silent) and keeps
    // the German document and table.
    void expectRefused(const UnicodeString& message, TMsgDlgType type)
    {
        TLanguage& lang = *manager;
        Xml::IXMLDocumentPtr previous = lang.xmlDoc;
        // The silent call comes first and must leave the message list empty. The one message
        // counted after the second call can then only come from that call.
        EXPECT_FALSE(lang.changeLanguage(_D("fr"), true));
        EXPECT_TRUE(ui.messages.empty()) << "silent";
        EXPECT_FALSE(lang.changeLanguage(_D("fr"), false));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, message);
        EXPECT_EQ(ui.messages[0].type, type);
        EXPECT_TRUE(ui.messages[0].buttons.Contains(mbOK));
        EXPECT_EQ(lang.xmlDoc, previous);
        // Entry 500 comes from the German file and entry 32 from the base strings. Both have to
        // survive, so a failed load may not have cleared or half filled the table.
        EXPECT_EQ(stringResList[500], _D("file de"));
        EXPECT_EQ(stringResList[32], _D("Error in file"));
        // currentLanguage takes the requested code even though the load failed, while document and
        // table stay German. It is set back below so that the next case in a loop starts from the
        // same state.
        EXPECT_EQ(lang.currentLanguage, _D("fr"));
        ui.messages.clear();
        lang.currentLanguage = _D("de");
    }
    UnicodeString frenchFile() const { return folder + _D("vantrelDL_fr.xml"); }
    // Put together from base strings 32 and 33 with the path between them. The line breaks are
    // "\n\r", in that order, and the comparison is exact.
    UnicodeString notWellFormed() const
    {
        return UnicodeString(_D("Error in file\n\r")) + frenchFile() + _D("\n\rLanguage not set");
    }

    // The tests compare whole messages, so these texts must match the ones spelled out in
    // notWellFormed and in the size limit test.
    std::map<int, UnicodeString> base{{31, _D("Cannot open ")}, {32, _D("Error in file")}, {33, _D("Language not set")}};
    TForm mainForm{nullptr};
    ScriptedModalUI ui;
    std::unique_ptr<TLanguage> manager;
};

}  // namespace

TEST_F(BadLanguageFile, IsRefusedWithTheNotWellFormedMessageAndThePreviousLanguageStays)
{
    UnicodeString secretPath = put("secret.txt", "SECRET-CONTENT");
    const std::string root = "<Tarnwick_IT_Solutions_ltd><Stringresource><S id=\"500\" text=\"";
    const std::string end = "\"/></Stringresource></Tarnwick_IT_Solutions_ltd>";
    // For the user all these cases look alike: whether the bytes, the encoding or a forbidden
    // declaration is at fault, the same message appears. In the invalid UTF-8 case, C3 needs a
    // continuation byte but is followed by 28, and FF never occurs in UTF-8.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\x7F\x80", 19)},
        {"Latin-1 declared as UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + root + "Gr\xFC\xDF" "e" + end},
        {"invalid UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + root + "\xC3\x28\xFF" + end},
        {"empty", ""},
        {"cut off", utf16(declaration16 + root + "fich")},
        {"billion laughs", billionLaughs()},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///" + secretPath.toUtf8() + "\">]>" + root + "&x;" + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("vantrelDL_fr.xml", c.bytes);
        expectRefused(notWellFormed(), mtError);
    }
}

TEST_F(BadLanguageFile, ManyEntriesAllLoad)
{
    // Hundreds of thousands of entries: a walk that counts from the first child for
    // every entry would not finish within the test run's time-out.
    std::string text = declaration16 + "<Tarnwick_IT_Solutions_ltd><Stringresource>\r\n";
    // With ids taken modulo 1000, each id occurs 300 times in the file, so the test also fixes
    // what happens to duplicates.
    const int entries = 300000;
    for (int i = 0; i < entries; ++i)
        text += "<S id=\"" + std::to_string(i % 1000) + "\" text=\"entry " + std::to_string(i) + "\"/>\r\n";
    text += "</Stringresource></Tarnwick_IT_Solutions_ltd>\r\n";
    put("vantrelDL_fr.xml", utf16(text));
    EXPECT_TRUE(manager->changeLanguage(_D("fr"), false));
    EXPECT_TRUE(ui.messages.empty());
    // The last duplicate wins. Id 500 occurs for the last time at i = 300000 - 1000 + 500 =
    // 299500, so the text must be "entry 299500".
    EXPECT_EQ(stringResList[500], u("entry " + std::to_string(entries - 1000 + 500)));
}

TEST_F(BadLanguageFile, HugeValuesAreRefusedOrLoadWhole)
{
    // The refused file takes about 40 MB as UTF-16, which is below the 64 MB limit for files. It
    // is therefore opened and fails in the parser, with the not-well-formed message and not
    // "Cannot open".
    const std::string head = declaration16 + "<Tarnwick_IT_Solutions_ltd><Stringresource><S id=\"500\" text=\"";
    const std::string tail = "\"/></Stringresource></Tarnwick_IT_Solutions_ltd>";
    // Beyond what the parser takes in one value (40 MB of text in one attribute).
    put("vantrelDL_fr.xml", utf16(head + std::string(20000000, 'a') + tail));
    expectRefused(notWellFormed(), mtError);

    // Within it: loads whole.
    put("vantrelDL_fr.xml", utf16(head + std::string(4000000, 'b') + tail));
    EXPECT_TRUE(manager->changeLanguage(_D("fr"), false));
    EXPECT_EQ(stringResList[500].Length(), 4000000);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BadLanguageFile, FileBeyondTheSizeLimitCannotBeOpened)
{
    // Too large a file is reported differently from a damaged one: the text is "Cannot open" with
    // the path, and the dialog is an information, not an error.
    makeFileOfSize(frenchFile(), 200LL << 20);
    expectRefused(UnicodeString(_D("Cannot open ")) + frenchFile(), mtInformation);
}

// ---- INI files ----

namespace {

// Fragments of the file that a write elsewhere must leave in place.
using Kept = std::vector<std::string>;

// One damaged or unusual settings file with what reading and writing it must give. The two are
// independent: a file may still yield its Language value and yet refuse writes.
struct IniCase {
    const char* name;
    std::string bytes;
    int settingLength;  // of the value the key Language reads as ("de..."); 0: the default
    bool writable;               // false: writes are refused and leave the file as it is
    // Stays empty where writes are refused, because there the whole file is compared byte by byte.
    Kept kept;
};

const std::string otherSection = "[other]\r\nkeep=1\r\n";
const std::string setting = "[globalSettings]\r\nLanguage=de\r\n";
const std::string lastSection = "[last]\r\nz=26\r\n";

std::vector<IniCase> iniCases()
{
    std::string allBytes;  // every byte but NUL, CR and LF
    // NUL is left out because it makes a file unwritable and has cases of its own. CR and LF would
    // end the line and split the value. That leaves 253 different bytes in one value.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') allBytes += static_cast<char>(c);
    // Two letters and 200000 more give the length 200002 expected in the table. The value still
    // begins with "de", so the language can be taken from it.
    const std::string longValue = "de" + std::string(200000, 'v');
    const std::string longKey = std::string(100000, 'k') + "=1";
    // Writes are refused for content that would not survive a rewrite as text: NUL characters,
    // UTF-16 without its mark, and invalid UTF-8 behind a UTF-8 mark. Odd lines and broken headers
    // are merely carried along. Literals with NUL inside pass their length (16 and 8), or they
    // would end at the first one.
    return {
        {"plain", otherSection + setting + lastSection, 2, true, {otherSection, lastSection}},
        {"binary bytes with NUL", setting + otherSection + std::string("\x01\x02\0\xFF\xFE bin\0\0ary\r\n", 16) + lastSection,
         2, false, {}},
        {"other bytes", setting + "[other]\r\nkeep=" + allBytes + "\r\n" + lastSection, 2, true,
         {"keep=" + allBytes + "\r\n", lastSection}},
        {"line without '='", otherSection + "a line without equals\r\n" + setting + lastSection, 2, true,
         {otherSection + "a line without equals\r\n", lastSection}},
        {"section header without ']'", otherSection + "[broken header\r\nq=1\r\n" + setting + lastSection, 2, true,
         {otherSection + "[broken header\r\nq=1\r\n", lastSection}},
        {"header without ']' first", "[broken header\r\nq=1\r\n" + setting + lastSection, 2, true,
         {"[broken header\r\nq=1\r\n", lastSection}},
        {"very long lines", otherSection + longKey + "\r\n[globalSettings]\r\nLanguage=" + longValue + "\r\n" + lastSection,
         200002, true, {otherSection + longKey + "\r\n", lastSection}},
        {"UTF-16 without byte-order mark", utf16NoMark(otherSection + setting + lastSection), 0, false, {}},
        {"UTF-16 with a NUL", utf16(otherSection + setting).append("\0\0x\0\r\0\n\0", 8) + utf16NoMark(lastSection), 2,
         false, {}},
        {"UTF-8 with invalid bytes", "\xEF\xBB\xBF" + otherSection + "bad=\xC3\x28\xFF\r\n" + setting + lastSection, 2,
         false, {}},
        {"empty", "", 0, true, {}},
    };
}

class BadIniFile : public InScratchFolder {
protected:
    UnicodeString iniPath() const { return folder + _D("settings.ini"); }
    // Checks the file after a write that should have gone through or been refused.
    void expectAfterWrite(const IniCase& c, bool written, const UnicodeString& newLanguage)
    {
        std::string after = testfiles::readAll(iniPath());
        // A refused write must leave every byte in place, so nothing needs to be looked up
        // afterwards.
        if (!c.writable) {
            EXPECT_FALSE(written);
            EXPECT_EQ(after, c.bytes) << "left as it was";
            return;
        }
        EXPECT_TRUE(written);
        // A new reader is made after the write, so the value comes from the file and not from what
        // the writing object may still hold.
        TReadStringListFromIniFile check(iniPath(), _D("globalSettings"), false);
        EXPECT_EQ(check.readString(_D("Language"), _D("<none>")), newLanguage);
        // Fragments are searched as raw bytes, so a change of encoding or line ends inside them
        // would show. The output is cut to 60 characters because a fragment can be over 100000
        // long.
        for (const std::string& fragment : c.kept) EXPECT_NE(after.find(fragment), std::string::npos) << fragment.substr(0, 60);
    }
    ScriptedModalUI ui;
};

}  // namespace

TEST_F(BadIniFile, ReadsGiveValuesOrDefaultsAndWritesKeepTheRest)
{
    for (const IniCase& c : iniCases()) {
        SCOPED_TRACE(c.name);
        put("settings.ini", c.bytes);
        ui.messages.clear();
        // Lives outside the block so that the result outlasts the reader, which is gone before the
        // file is checked.
        bool written = false;
        {
            TReadStringListFromIniFile ini(iniPath(), _D("globalSettings"), false);
            UnicodeString language = ini.readString(_D("Language"), _D("<default>"));
            if (c.settingLength > 0) {
                // SubString counts from 1, so this takes the first two letters, whether the value
                // is "de" or the long one.
                EXPECT_EQ(language.SubString(1, 2), _D("de"));
                EXPECT_EQ(language.Length(), c.settingLength) << "a long value is read whole";
            } else {
                EXPECT_EQ(language, _D("<default>"));
            }
            // "de" is not a number, so the default 7 comes back just as it does for a missing key.
            EXPECT_EQ(ini.readIntFromIni(_D("Language"), 7), 7);
            EXPECT_EQ(ini.readIntFromIni(_D("missing"), -3), -3);
            TStringList list;
            // The old entry shows that reading a list that does not exist empties the target and
            // does not leave earlier content in it.
            list.Add(_D("old"));
            EXPECT_EQ(ini.readStringListFromIniFile(&list, _D("recent")), 0);
            EXPECT_EQ(list.Count(), 0);
            written = ini.writeString(_D("Language"), _D("es"));
        }
        expectAfterWrite(c, written, _D("es"));
        if (c.writable) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            // A refusal is shown once, and the message names the file and says that it was left
            // alone.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].type, mtError);
            EXPECT_TRUE(ui.messages[0].text.Pos(iniPath()) > 0) << ui.messages[0].text;
            EXPECT_TRUE(ui.messages[0].text.Pos(_D("left as it is")) > 0) << ui.messages[0].text;
        }
        // Deleting is a rewrite too.
        TIniFile raw(iniPath());
        // TIniFile itself reports a refused rewrite by an exception, where the reader class above
        // shows a message and returns false. In the writable cases the key exists, since the write
        // above has just set it.
        if (c.writable)
            EXPECT_NO_THROW(raw.DeleteKey(_D("globalSettings"), _D("Language")));
        else
            EXPECT_THROW(raw.DeleteKey(_D("globalSettings"), _D("Language")), EIniFileException);
    }
}

TEST_F(BadIniFile, MissingFileAndFolder)
{
    // A missing file reads as defaults and is made by the first write.
    {
        TReadStringListFromIniFile ini(iniPath(), _D("globalSettings"), false);
        EXPECT_EQ(ini.readString(_D("Language"), _D("gb")), _D("gb"));
        EXPECT_EQ(ini.readIntFromIni(_D("n"), 5), 5);
        EXPECT_TRUE(ini.writeString(_D("Language"), _D("es")));
    }
    // The first write makes exactly the section header and one line, with CR LF ends and no
    // byte-order mark.
    EXPECT_EQ(testfiles::readAll(iniPath()), "[globalSettings]\r\nLanguage=es\r\n");

    // A folder reads as defaults; writing to it is an error that is shown.
    UnicodeString folderIni = folder + _D("folder.ini");
    ASSERT_TRUE(CreateDirectoryW(folderIni.c_str(), nullptr));
    TReadStringListFromIniFile ini(folderIni, _D("globalSettings"), false);
    EXPECT_EQ(ini.readString(_D("Language"), _D("gb")), _D("gb"));
    EXPECT_EQ(ini.readIntFromIni(_D("n"), 5), 5);
    TStringList list;
    EXPECT_EQ(ini.readStringListFromIniFile(&list, UnicodeString()), 0);
    // Both writes fail, but only writeString shows a message, so exactly one is expected below.
    EXPECT_FALSE(ini.writeString(_D("Language"), _D("es")));
    EXPECT_FALSE(ini.writeInt(_D("n"), 1));
    ASSERT_EQ(ui.messages.size(), 1u) << "writeInt fails silently";
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_TRUE(DirectoryExists(folderIni));
}

TEST_F(BadIniFile, DamagedListCountsAreBoundedByTheKeysThatExist)
{
    // The stored counts are far above the number of items, and 2147483647 is the largest 32-bit
    // int. Trusting them would mean billions of lookups, or an overflow as soon as one is added.
    put("settings.ini", "[lists]\r\nrecentcount=2000000000\r\nrecent_idx_0=a\r\nrecent_idx_1=b\r\n"
                        "[vector]\r\ncnt_count=2147483647\r\ncnt__idx_0=x\r\n");
    TReadStringListFromIniFile lists(iniPath(), _D("lists"), false);
    TStringList list;
    int count = lists.readStringListFromIniFile(&list, _D("recent"));
    // The section has three keys, the count itself and two items, and the number of keys is the
    // upper bound. For the same reason the second list below may give at most two.
    EXPECT_LE(count, 3);
    ASSERT_EQ(list.Count(), count);
    EXPECT_EQ(list[0], _D("a"));
    EXPECT_EQ(list[1], _D("b"));

    TReadStringListFromIniFile vector(iniPath(), _D("vector"), false);
    std::vector<UnicodeString> items;
    vector.readStdStringVecFromIniFile(items);
    EXPECT_LE(items.size(), 2u);
    ASSERT_GE(items.size(), 1u);
    EXPECT_EQ(items[0], _D("x"));

    // A list that was written reads back exactly.
    TStringList written;
    // The empty item in the middle must come back as an item. A reader that took an empty value
    // for the end of the list would return 1.
    for (const wchar_t* item : {L"1", L"", L"3"}) written.Add(item);
    ASSERT_TRUE(lists.writeStringListToIniFile(&written, _D("w"), false));
    // The target still holds "a" and "b" from above, so a count of 3 also shows that reading
    // replaces the content.
    EXPECT_EQ(lists.readStringListFromIniFile(&list, _D("w")), 3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], _D(""));
}

TEST_F(BadIniFile, LanguageSettingReadsWhatItCanAndAChoiceKeepsTheRest)
{
    for (const char* code : {"gb", "de", "es"}) put(("vantrelDL_" + std::string(code) + ".xml").c_str(), languageFile(code));
    for (const IniCase& c : iniCases()) {
        SCOPED_TRACE(c.name);
        put("settings.ini", c.bytes);
        ui.messages.clear();
        // This fixture has no TearDown that clears the shared table, so each round empties it
        // before and after.
        stringResList.clear();
        TForm mainForm(nullptr);
        // 0x0809 is the Windows language id for English (United Kingdom), hence "gb" when the file
        // gives no usable setting.
        TLanguage lang(0x0809, iniPath(), folder, _D("vantrelDL"), _D("Forms"), &mainForm, nullptr, nullptr, nullptr,
                       nullptr, nullptr);
        // An unreadable setting leaves the locale's "gb"; a long one gives its first two letters.
        const bool readable = c.settingLength > 0;
        EXPECT_EQ(lang.currentLanguage, readable ? _D("de") : _D("gb"));
        EXPECT_EQ(stringResList[500], readable ? _D("file de") : _D("file gb"));
        EXPECT_TRUE(ui.messages.empty());

        // Choosing a language from the menu writes the setting.
        TMenuItem* item = makeComponent<TMenuItem>(&mainForm);
        // The caption carries an accelerator mark in the middle of the word, which has to be
        // ignored when the language is found from the menu text.
        item->SetCaption(_D("Espa&\xF1ol"));
        lang.selectLanguage(item);
        EXPECT_EQ(lang.currentLanguage, _D("es"));
        EXPECT_EQ(stringResList[500], _D("file es"));
        // No result of selectLanguage is used here, so an empty message list stands for a write
        // that went through. In the refused cases the language still changes, as checked above,
        // and only the setting is not stored.
        expectAfterWrite(c, ui.messages.empty(), _D("es"));
        if (!c.writable) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].type, mtError);
        }
        stringResList.clear();
    }
}

TEST_F(BadIniFile, LanguageSettingInAFolderOrWithoutFile)
{
    for (const char* code : {"gb", "es"}) put(("vantrelDL_" + std::string(code) + ".xml").c_str(), languageFile(code));
    UnicodeString folderIni = folder + _D("folder.ini");
    ASSERT_TRUE(CreateDirectoryW(folderIni.c_str(), nullptr));
    // In both cases there is no setting to read, so the start is silent and in "gb". They differ
    // only when the choice is stored: the folder gives an error, while the missing file is
    // created.
    const struct {
        UnicodeString path;
        size_t messages;  // the folder cannot take the choice, and says so
    } cases[] = {{folderIni, 1}, {folder + _D("missing.ini"), 0}};
    for (const auto& c : cases) {
        const UnicodeString& path = c.path;
        SCOPED_TRACE(path.toUtf8());
        ui.messages.clear();
        TForm mainForm(nullptr);
        TLanguage lang(0x0809, path, folder, _D("vantrelDL"), _D("Forms"), &mainForm, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
        EXPECT_EQ(lang.currentLanguage, _D("gb"));
        EXPECT_TRUE(ui.messages.empty());
        TMenuItem* item = makeComponent<TMenuItem>(&mainForm);
        item->SetCaption(_D("Espa\xF1ol"));
        lang.selectLanguage(item);
        // The switch itself must work even where the setting cannot be stored, so a failed write
        // costs the user only the memory of the choice.
        EXPECT_EQ(lang.currentLanguage, _D("es"));
        ASSERT_EQ(ui.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(ui.messages[0].type, mtError);
        }
        stringResList.clear();
    }
    // The folder stays a folder; the missing file was made.
    EXPECT_TRUE(DirectoryExists(folderIni));
    EXPECT_EQ(testfiles::readAll(folder + _D("missing.ini")), "[globalSettings]\r\nLanguage=es\r\n");
}
