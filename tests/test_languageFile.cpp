// Language files: the string-resource sections into the string table, the forms section
// onto a form's components, the notification to the main form, and the shipped files.
#include <gtest/gtest.h>

#include "ComCtrls.h"
#include "ComCtrls2.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls2.h"
#include "language/TLanguageSrc.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedModalUI.h"

#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using StringTable = std::map<int, UnicodeString>;

// Expected texts with non-ASCII letters, such as "Español ä €", are narrow UTF-8 literals and are
// converted here before they are compared with what the library holds.
UnicodeString u(const char* utf8) { return UnicodeString::fromUtf8(utf8); }

// A folder of this process in the temporary folder, ending in "\"; removed when the
// program ends.
const UnicodeString& fixtureFolder()
{
    // Built on the first call and then shared by the tests of this process. A file written twice
    // under one name, like the default fixture.xml, is replaced by the newer content.
    static const testfiles::ScratchFolder folder(_D("languageFile"));
    return folder.path();
}

// Writes a language file as we ship them (UTF-16LE with BOM, CR LF) and loads it.
Xml::IXMLDocumentPtr languageFile(const std::string& body, const char* fileName = "fixture.xml")
{
    // The body supplies just the sections; the declaration and the root element are added here.
    // The declared encoding has to agree with the bytes written further down, so change the two
    // together.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Tarnwick_IT_Solutions_ltd name=\"vantrel downloader\">\n" +
                       body + "\n</Tarnwick_IT_Solutions_ltd>\n";
    std::string crlf;
    // A body must break its lines with a bare "\n". One that already held "\r\n" would come out as
    // "\r\r\n", because a CR is put before every LF without looking at what precedes it.
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    WideStdString wide = UnicodeString::fromUtf8(crlf).str();
    // The byte order mark comes first, then each 16-bit unit with its low byte in front: "A"
    // (0x0041) becomes 41 00 and the euro sign (0x20AC) becomes AC 20. Swapping the two appends in
    // the loop would contradict the mark.
    std::string bytes = "\xFF\xFE";
    for (WideChar c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    UnicodeString path = fixtureFolder() + u(fileName);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand
    // in a function that returns a document.
    EXPECT_TRUE(fileio::writeAll(path, bytes));
    return Xml::LoadXMLDocument(path);
}

// The element name must equal the formsNodeName that SetUp gives the manager, or the section is
// not found and the forms stay as they are.
std::string forms(const std::string& formEntries) { return "<Forms>\n" + formEntries + "\n</Forms>"; }

// Posted notifications that wait for a window; removes them.
int takeFormTranslated(TForm& form)
{
    // The filter in PeekMessageW names one message as both ends of the range, so other messages
    // stay in the queue. The call does not wait, which makes 0 a normal result and lets tests
    // prove that nothing was posted.
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, form.Handle(), WM_FORM_TRANSLATED, WM_FORM_TRANSLATED, PM_REMOVE)) ++count;
    return count;
}

UnicodeString statusPanelShown(TStatusBar& bar, int index)
{
    // SB_GETTEXTW is told no buffer size, so a panel text used in these tests has to fit in 127
    // characters and the terminating null. The text comes from the window itself and not from the
    // component's own copy.
    wchar_t text[128] = {};
    SendMessageW(bar.Handle(), SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return UnicodeString(text);
}

UnicodeString headerSectionShown(THeaderControl& header, int index)
{
    wchar_t text[128] = {};
    HDITEMW item = {};
    // The mask tells the header control which fields to fill in, and cchTextMax limits the copy to
    // the buffer. Without HDI_TEXT the text would not be requested and the result would stay
    // empty.
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(header.Handle(), HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return UnicodeString(text);
}

// A form named "MainForm" with a panel 400 wide and a few controls on it, a status bar
// of five panels, a header of five sections, a menu bar and a list box.
struct TestForm {
    // The names set here are the ones the XML in the tests refers to, and the sizes are the
    // starting values that the geometry tests calculate from. Renaming or resizing a control here
    // changes expectations further down.
    TestForm()
    {
        form.Name = _D("MainForm");
        form.SetCaption(_D("designer caption"));
        form.SetBounds(0, 0, 600, 400);
        panel = add<TPanel>(&form, _D("pnlBottom"));
        // The width of 400 is the base for every right-edge expectation on btnOK: left = 400 -
        // right - width.
        panel->SetBounds(0, 0, 400, 100);
        btnOK = add<TButton>(panel, _D("btnOK"));
        btnOK->SetBounds(10, 10, 80, 25);
        btnOK->SetCaption(_D("OK"));
        lblInfo = add<TLabel>(&form, _D("lblInfo"));
        lblInfo->SetCaption(_D("info"));
        memo = add<TMemo>(&form, _D("memoText"));
        memo->SetBounds(0, 120, 200, 80);
        status = add<TStatusBar>(&form, _D("StatusBar1"));
        // Out of simple mode the bar shows its separate panels, which is what the tests read back
        // by index.
        status->SetSimplePanel(false);
        header = add<THeaderControl>(&form, _D("HeaderControl1"));
        header->SetBounds(0, 210, 400, 20);
        // Numbered texts make an untouched part recognisable: after a translation, part 3 must
        // still read "panel 3" or "section 3".
        for (int i = 0; i < 5; ++i) {
            status->Panels().Add()->SetText(_D("panel ") + IntToStr(i));
            header->Sections().Add()->SetText(_D("section ") + IntToStr(i));
        }
        menu = makeComponent<TMainMenu>(&form);
        mnuFile = makeComponent<TMenuItem>(&form);
        mnuFile->Name = _D("mnuFile");
        mnuFile->SetCaption(_D("File"));
        menu->Items()->Add(mnuFile);
        // Attaching the menu gives the window a menu bar, so that a test can read the item's text
        // through GetMenu as well as from the component.
        form.SetMenu(menu);
        list = add<TListBox>(&form, _D("lbChoices"));
        list->SetBounds(200, 120, 150, 80);
        // A named component that is not a control. It lets a test aim a control keyword at
        // something that has neither caption nor width.
        dialog = makeComponent<TOpenDialog>(&form);
        dialog->Name = _D("OpenDialog1");
    }
    template <class T>
    T* add(TWinControl* parent, const WideChar* name)
    {
        // The form is passed here whatever the parent is. btnOK therefore sits on the panel, which
        // its right edge is measured from, and is still found by name through the form.
        T* control = makeComponent<T>(&form);
        control->Name = name;
        control->SetParent(parent);
        return control;
    }

    TForm form{nullptr};
    TPanel* panel;
    TButton* btnOK;
    TLabel* lblInfo;
    TMemo* memo;
    TStatusBar* status;
    THeaderControl* header;
    TMainMenu* menu;
    TMenuItem* mnuFile;
    TListBox* list;
    TOpenDialog* dialog;
};

// Gives each test two forms and a manager that has loaded no file. Notifications go to mainForm,
// while target is the form usually translated. Both are named "MainForm", so an entry of that name
// matches either one. The tests put a document into lang.xmlDoc themselves and then call the
// manager directly.
class LanguageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // formsList and stringResList live outside the fixture and outlast a single test, so they
        // are emptied first. The manager has already been constructed by now, and draining the
        // notifications afterwards makes the later counts start at zero.
        formsList.clear();
        stringResList.clear();
        lang.formsNodeName = _D("Forms");
        lang.mainForm = &mainForm.form;
        takeFormTranslated(mainForm.form);
    }
    // Runs before the fixture's members are destroyed, so the list is emptied while the forms it
    // points to still exist.
    void TearDown() override { formsList.clear(); }

    // Loads the forms section and translates `form`.
    bool translate(TestForm& form, const std::string& formEntries)
    {
        // The document stays in lang.xmlDoc after the call. A test can therefore call
        // setFormLanguageStrings again and apply the same entries a second time.
        lang.xmlDoc = languageFile(forms(formEntries));
        return lang.setFormLanguageStrings(&form.form);
    }

    // A manager over an empty folder: no file is loaded, and the start-up's "file
    // missing" message goes to a script.
    static std::unique_ptr<TLanguage> managerWithoutFiles(TForm* form)
    {
        // Lives just for the construction of the manager. A test that expects messages later
        // creates its own script and counts from an empty list.
        ScriptedModalUI quiet;
        return std::make_unique<TLanguage>(0x0409, UnicodeString(), fixtureFolder() + _D("no language files\\"),
                                           _D("vantrelDL"), _D("Forms"), form, nullptr, nullptr, nullptr, nullptr,
                                           nullptr);
    }

    TestForm mainForm;
    TestForm target;
    // The order of these members matters. The manager's initialiser takes the address of
    // mainForm.form and lang refers to *manager, so the forms come first and the reference last.
    // Destruction runs the other way, which ends the manager before the forms.
    std::unique_ptr<TLanguage> manager = managerWithoutFiles(&mainForm.form);
    TLanguage& lang = *manager;
};

}  // namespace

// ---- string-resource sections ----

TEST_F(LanguageFile, StringResourceCases)
{
    struct Case {
        const char* what;
        std::string body;
        StringTable expected;
    };
    // Within a section the last id and the last text are carried from entry to entry. With id 7
    // "first" followed by an entry holding just text "second", the id is still 7 and its text is
    // replaced. In a new section nothing is carried over, so "orphan" has no id to go under and 31
    // keeps its text. "0031" is read as decimal 31, not as octal.
    const Case cases[] = {
        {"a comment before the first entry stores nothing; [newline] becomes CR LF",
         "<Stringresource><!-- links --><StringRes id=\"1101\" text=\"the link[newline]\"/></Stringresource>",
         {{1101, _D("the link\r\n")}}},
        {"two sections: both stored, the later one wins",
         "<Stringresource><StringRes id=\"1\" text=\"a\"/><StringRes id=\"2\" text=\"b\"/></Stringresource>"
         "<Other><StringRes id=\"3\" text=\"not read\"/></Other>"
         "<Stringresource><StringRes id=\"2\" text=\"B\"/><StringRes id=\"4\" text=\"d\"/></Stringresource>",
         {{1, _D("a")}, {2, _D("B")}, {4, _D("d")}}},
        {"an id that is not an integer is skipped, the next entry is stored",
         "<Stringresource><StringRes id=\"x1\" text=\"bad\"/><StringRes id=\"5\" text=\"good\"/></Stringresource>",
         {{5, _D("good")}}},
        {"an entry without id replaces the text of the id before it",
         "<Stringresource><StringRes id=\"7\" text=\"first\"/><StringRes text=\"second\"/></Stringresource>",
         {{7, _D("second")}}},
        {"an entry without text stores the text before it under its id",
         "<Stringresource><StringRes id=\"7\" text=\"first\"/><StringRes id=\"8\"/></Stringresource>",
         {{7, _D("first")}, {8, _D("first")}}},
        {"leading zeros; ids and texts do not carry over into the next section",
         "<Stringresource><StringRes id=\"0031\" text=\"thirty-one\"/></Stringresource>"
         "<Stringresource><StringRes text=\"orphan\"/></Stringresource>",
         {{31, _D("thirty-one")}}},
        {"empty text is a text; non-ASCII text survives",
         "<Stringresource><StringRes id=\"9\" text=\"\"/><StringRes id=\"10\" text=\"Español ä €\"/></Stringresource>",
         {{9, _D("")}, {10, u("Español ä €")}}},
        {"[newline] is matched exactly",
         "<Stringresource><StringRes id=\"11\" text=\"a[NEWLINE]b[newline\"/></Stringresource>",
         {{11, _D("a[NEWLINE]b[newline")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stringResList.clear();
        lang.xmlDoc = languageFile(c.body);
        EXPECT_TRUE(lang.createStringResMap(nullptr));
        // The whole table is compared, so an entry stored by mistake fails the case just as a
        // missing one does.
        EXPECT_EQ(stringResList, c.expected);
    }
}

// Ids are decimal; blanks around them, a sign and leading zeros are accepted.
TEST_F(LanguageFile, IdForms)
{
    struct Case {
        const char* id;
        bool stored;
        int key;
    };
    // "010" must give 10 and not the octal 8. 2147483647 is the largest 32-bit int and is still
    // stored, while 99999999999 does not fit and is skipped. The key 0 in the rejected rows is a
    // filler that is not looked at.
    const Case cases[] = {
        {"010", true, 10},  {"+12", true, 12},   {"-3", true, -3},    {" 14 ", true, 14},
        {"1e3", false, 0},  {"12abc", false, 0}, {"", false, 0},      {"99999999999", false, 0},
        {"2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        stringResList.clear();
        lang.xmlDoc = languageFile(std::string("<Stringresource><StringRes id=\"") + c.id + "\" text=\"t\"/></Stringresource>");
        EXPECT_TRUE(lang.createStringResMap(nullptr));
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        if (c.stored) EXPECT_EQ(stringResList, (StringTable{{c.key, _D("t")}}));
        else EXPECT_TRUE(stringResList.empty());
    }
}

TEST_F(LanguageFile, BaseTableIsCopiedThenTheFileAdds)
{
    StringTable base = {{1, _D("one")}, {2, _D("two")}, {3, _D("three")}};
    // Key 99 is in neither the base nor the file, so it has to be gone afterwards: a given base
    // replaces the table's content and is not merged into it.
    stringResList = {{99, _D("left over")}};
    lang.xmlDoc = languageFile(
        "<Stringresource><StringRes id=\"2\" text=\"TWO\"/><StringRes id=\"4\" text=\"four\"/>"
        "<StringRes id=\"5\" text=\"five\"/></Stringresource>");
    EXPECT_TRUE(lang.createStringResMap(&base));
    // 1 and 3 come from the base alone, 2 is overwritten by the file, and 4 and 5 are added by it.
    StringTable expected = {{1, _D("one")}, {2, _D("TWO")}, {3, _D("three")}, {4, _D("four")}, {5, _D("five")}};
    EXPECT_EQ(stringResList, expected);
    EXPECT_EQ(base.size(), 3u) << "the base table is not changed";

    // The string table as its own base keeps what it holds.
    EXPECT_TRUE(lang.createStringResMap(&stringResList));
    // Emptying the table before copying would also empty the base here, since both are the same
    // object. 1 and 3 would then be lost, because the file supplies just 2, 4 and 5.
    EXPECT_EQ(stringResList, expected);
}

TEST_F(LanguageFile, WithoutDocumentOnlyTheBaseIsCopied)
{
    StringTable base = {{1, _D("one")}};
    stringResList = {{99, _D("left over")}};
    // The result tells whether there was a document to read, not whether the table changed: it is
    // false although the base has been copied and 99 is gone.
    EXPECT_FALSE(lang.createStringResMap(&base));
    EXPECT_EQ(stringResList, base);
    stringResList = {{99, _D("left over")}};
    // With neither a base nor a document the table is left as it was, so the old entry 99 is still
    // there.
    EXPECT_FALSE(lang.createStringResMap(nullptr));
    EXPECT_EQ(stringResList.size(), 1u);
}

// The built language files, as the installed application reads them.
TEST_F(LanguageFile, ShippedFilesFillTheTableTheLibraryNeeds)
{
    const char* build = std::getenv("TEST_BUILD_DIR");
    ASSERT_TRUE(build) << "TEST_BUILD_DIR is not set";
    UnicodeString folder = _D("Z:") + u(build) + _D("/payload-inputs/");
    for (WideChar& c : folder.str())
        if (c == '/') c = '\\';
    for (const char* code : {"gb", "de", "fr", "es"}) {
        SCOPED_TRACE(code);
        stringResList.clear();
        lang.xmlDoc = Xml::LoadXMLDocument(folder + _D("vantrelDL_") + u(code) + _D(".xml"));
        ASSERT_TRUE(lang.xmlDoc && lang.xmlDoc->Active());
        EXPECT_TRUE(lang.createStringResMap(nullptr));
        // Indexing the table inserts an empty text for an id that is missing, so a missing entry
        // and an empty one both fail here.
        for (int id : {31, 32, 33, 34, 1001, 1002, 1003, 1004, 1005, 1010, 1011, 1012, 1013, 1014})
            EXPECT_FALSE(stringResList[id].IsEmpty()) << "id " << id;
        // A new form in each round, so the caption must come from the file just loaded and cannot
        // be left over from the language before.
        TestForm form;
        EXPECT_TRUE(lang.setFormLanguageStrings(&form.form));
        EXPECT_EQ(form.form.Caption(), _D("vantrel downloader"));
    }
}

TEST_F(LanguageFile, EnglishFileHasTheDocumentedTexts)
{
    const char* build = std::getenv("TEST_BUILD_DIR");
    ASSERT_TRUE(build);
    UnicodeString path = _D("Z:") + u(build) + _D("/payload-inputs/vantrelDL_gb.xml");
    for (WideChar& c : path.str())
        if (c == '/') c = '\\';
    lang.xmlDoc = Xml::LoadXMLDocument(path);
    ASSERT_TRUE(lang.createStringResMap(nullptr));
    // Just the listed ids are compared; the file may hold more. The blank at the end of 31 and 32
    // is part of the text and has to survive loading.
    const StringTable expected = {
        {31, _D("unable to open XML file ")}, {32, _D("error in opening file ")},
        {33, _D(": language could not be set !")}, {34, _D("Error while parsing XML file !")},
        {1001, _D("O.K.")}, {1002, _D("Cancel")}, {1003, _D("Yes")}, {1004, _D("No")}, {1005, _D("Retry")},
        {1010, _D("Warning")}, {1011, _D("Error")}, {1012, _D("Information")}, {1013, _D("Confirmation")},
        {1014, _D("Hint")},
    };
    for (const auto& entry : expected) EXPECT_EQ(stringResList[entry.first], entry.second) << "id " << entry.first;
}

// ---- the XML layer ----

TEST(XMLDoc, LoadFailuresAreTold)
{
    UnicodeString folder = fixtureFolder();
    EXPECT_THROW(Xml::LoadXMLDocument(folder + _D("no such file.xml")), Xml::EXMLDocError);
    std::string broken = "<?xml version=\"1.0\"?>\r\n<root><open></root>\r\n";
    ASSERT_TRUE(fileio::writeAll(folder + _D("broken.xml"), broken));
    EXPECT_THROW(Xml::LoadXMLDocument(folder + _D("broken.xml")), Xml::EDOMParseError);
    // EXPECT_THROW also accepts exceptions derived from the type it names, so the check above
    // cannot rule out a parse error. This block can, because the handler for the more specific
    // type stands first.
    try {
        Xml::LoadXMLDocument(folder + _D("no such file.xml"));
    } catch (const Xml::EDOMParseError&) {
        ADD_FAILURE() << "a missing file is not a parse error";
    } catch (const Xml::EXMLDocError&) {
    }
    EXPECT_THROW(Xml::LoadXMLData(_D("<a><b></a>")), Xml::EDOMParseError);
    EXPECT_THROW(Xml::LoadXMLData(_D("")), Xml::EDOMParseError);
}

TEST(XMLDoc, NodesAttributesAndLists)
{
    // The children count from 0: the comment, a with x="1", b, a with x="2", and the text.
    // Comments and text take up positions just as elements do, which matters wherever an index
    // into the children is used.
    auto doc = Xml::LoadXMLData(_D("<r><!--c--><a x=\"1\" y=\"\"/><b/><a x=\"2\"/>text</r>"));
    ASSERT_TRUE(doc->Active());
    Xml::IXMLNode root = doc->DocumentElement();
    EXPECT_EQ(root.NodeName(), _D("r"));
    Xml::IXMLNodeList children = root.ChildNodes();
    ASSERT_EQ(children.Count(), 5);
    EXPECT_EQ(children.Nodes(0).NodeName(), _D("#comment"));
    EXPECT_FALSE(children.Nodes(0).AttributeNodes()) << "comments carry no attribute list";
    EXPECT_FALSE(children.Nodes(4).AttributeNodes()) << "text carries no attribute list";
    // An index outside the list, on either side, gives an empty node and does not throw.
    EXPECT_FALSE(children.Nodes(5));
    EXPECT_FALSE(children.Nodes(-1));
    Xml::IXMLNode a = children.FindNode(_D("a"));
    EXPECT_EQ(a.Attribute(_D("x")), _D("1")) << "the first node of that name";
    // An attribute with an empty value counts as present. The form translation depends on the
    // difference: hint="" sets a hint, a missing hint leaves the old one.
    EXPECT_TRUE(a.HasAttribute(_D("y")));
    EXPECT_EQ(a.Attribute(_D("y")), _D(""));
    EXPECT_FALSE(a.HasAttribute(_D("X"))) << "names are case-sensitive";
    EXPECT_FALSE(children.FindNode(_D("A")));
    // b has no attributes, yet its list exists and is empty. The comment and the text above have
    // no list at all, so code that walks the children must test the list before using it.
    Xml::IXMLNodeList none = children.Nodes(2).AttributeNodes();
    EXPECT_TRUE(none) << "an element has an attribute list";
    EXPECT_EQ(none.Count(), 0);
}

// ---- forms ----

TEST_F(LanguageFile, NullFormIsRefusedAndNotRegistered)
{
    lang.xmlDoc = languageFile(forms(""));
    EXPECT_FALSE(lang.setFormLanguageStrings(nullptr));
    EXPECT_TRUE(formsList.empty());
}

TEST_F(LanguageFile, WithoutDocumentTheFormIsRegisteredButNotChanged)
{
    // The form is registered before the document is looked at, so it is in the list even though
    // the call fails. The null form in the test before is turned away ahead of that step.
    EXPECT_FALSE(lang.setFormLanguageStrings(&target.form));
    EXPECT_EQ(formsList.count(&target.form), 1u);
    EXPECT_EQ(target.form.Caption(), _D("designer caption"));
    EXPECT_EQ(takeFormTranslated(mainForm.form), 0);
}

TEST_F(LanguageFile, WithoutFormsSectionTrueAndNoNotification)
{
    // A document without a forms section is no failure, but the notification is posted only once
    // that section has been found.
    lang.xmlDoc = languageFile("<Stringresource/>");
    EXPECT_TRUE(lang.setFormLanguageStrings(&target.form));
    EXPECT_EQ(formsList.count(&target.form), 1u);
    EXPECT_EQ(takeFormTranslated(mainForm.form), 0);
    EXPECT_EQ(target.form.Caption(), _D("designer caption"));
}

TEST_F(LanguageFile, FormsAreRegisteredOnceAndNotifiedEachTime)
{
    // The entry matches neither form. Three calls for two different forms leave two entries in the
    // list, since target is already there the second time, and three notifications, including the
    // one for the main form itself.
    lang.xmlDoc = languageFile(forms("<Form name=\"Other\" text=\"x\"/>"));
    EXPECT_TRUE(lang.setFormLanguageStrings(&target.form)) << "no matching entry is still success";
    EXPECT_TRUE(lang.setFormLanguageStrings(&target.form));
    EXPECT_TRUE(lang.setFormLanguageStrings(&mainForm.form));
    EXPECT_EQ(formsList.size(), 2u);
    EXPECT_EQ(takeFormTranslated(mainForm.form), 3) << "posted, one per call";
    EXPECT_EQ(target.form.Caption(), _D("designer caption"));
}

TEST_F(LanguageFile, ADestroyedFormLeavesTheList)
{
    lang.xmlDoc = languageFile(forms("<Form name=\"Other\" text=\"x\"/>"));
    // Created with plain new so that the test decides when the form dies. After the delete the
    // pointer serves only as a key to search for and is not dereferenced.
    auto* passing = new TForm(nullptr);
    EXPECT_TRUE(lang.setFormLanguageStrings(passing));
    EXPECT_EQ(formsList.count(passing), 1u);
    delete passing;
    EXPECT_EQ(formsList.count(passing), 0u) << "a later change of language would reach a freed form";
}

TEST_F(LanguageFile, FormCaptionCases)
{
    struct Case {
        const char* what;
        std::string entries;
        const char* caption;
    };
    // For the form itself a missing text means an empty caption, whereas a menu item without text
    // keeps the caption it has. The [newline] mark also stays literal here, unlike in string
    // resources and memo texts.
    const Case cases[] = {
        {"matching name", "<Form name=\"MainForm\" text=\"translated\"/>", "translated"},
        {"names differ in letter case", "<Form name=\"mainform\" text=\"translated\"/>", "designer caption"},
        {"no text gives an empty caption", "<Form name=\"MainForm\"/>", ""},
        {"the first match wins", "<Form name=\"MainForm\" text=\"first\"/><Form name=\"MainForm\" text=\"second\"/>",
         "first"},
        {"elements without attributes or name are skipped",
         "<!-- c --><Form/><Form text=\"no name\"/><Form name=\"MainForm\" text=\"after\"/>", "after"},
        {"[newline] stays in a caption", "<Form name=\"MainForm\" text=\"a[newline]b\"/>", "a[newline]b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target.form.SetCaption(_D("designer caption"));
        EXPECT_TRUE(translate(target, c.entries));
        EXPECT_EQ(target.form.Caption(), u(c.caption));
        wchar_t shown[64] = {};
        GetWindowTextW(target.form.Handle(), shown, 64);
        EXPECT_EQ(UnicodeString(shown), u(c.caption)) << "the window shows it";
    }
}

TEST_F(LanguageFile, ButtonRightEdgeFromParent)
{
    struct Case {
        const char* what;
        const char* attributes;
        int left, width;
    };
    // The width is applied before the right edge: 400 - 16 - 75 = 309 in the first case. With the
    // current width it is 400 - 16 - 80 = 304, and with right="20" it is 300, whatever left says.
    // The type keyword decides, not the component: btnOK declared as a check box ignores right and
    // takes left="3".
    const Case cases[] = {
        {"width and right", "type=\"TButton\" width=\"75\" right=\"16\"", 309, 75},
        {"right with the current width", "type=\"TButton\" right=\"16\"", 304, 80},
        {"bitmap button: xwidth is not read", "type=\"TBitButton\" xwidth=\"105\" right=\"16\"", 304, 80},
        {"right beats left", "type=\"TButton\" left=\"3\" right=\"20\"", 300, 80},
        {"right is for buttons only", "type=\"TCheckBox\" left=\"3\" right=\"20\"", 3, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one button, so its bounds are put back first; otherwise the width of 75
        // from the first case would be used in the second.
        target.btnOK->SetBounds(10, 10, 80, 25);
        EXPECT_TRUE(translate(target, std::string("<Form name=\"MainForm\"><btnOK ") + c.attributes + "/></Form>"));
        EXPECT_EQ(target.btnOK->Left(), c.left);
        EXPECT_EQ(target.btnOK->Width(), c.width);
    }
}

TEST_F(LanguageFile, ControlAttributes)
{
    EXPECT_TRUE(translate(target,
                          "<Form name=\"MainForm\" text=\"t\">"
                          "  <!-- buttons -->"
                          "  <btnOK type=\"TButton\" text=\"continue\" hint=\"\" top=\"5\" height=\"30\"/>"
                          "  <lblInfo type=\"TLabel\" text=\"one[newline]two\" hint=\"a hint\" left=\"7\"/>"
                          "  <memoText type=\"TMemo\" text=\"first[newline]second\" width=\"150\"/>"
                          "  <notThere type=\"TButton\" text=\"x\"/>"
                          "</Form>"));
    EXPECT_EQ(target.btnOK->Caption(), _D("continue"));
    EXPECT_EQ(target.btnOK->Hint, _D(""));
    EXPECT_TRUE(target.btnOK->ShowHint) << "an empty hint still switches hints on";
    EXPECT_EQ(target.btnOK->Top(), 5);
    EXPECT_EQ(target.btnOK->Height(), 30);
    // The element has no left attribute, so the position from the constructor stays. Each
    // attribute acts on its own.
    EXPECT_EQ(target.btnOK->Left(), 10);
    EXPECT_EQ(target.lblInfo->Caption(), _D("one[newline]two"));
    EXPECT_EQ(target.lblInfo->Hint, _D("a hint"));
    EXPECT_TRUE(target.lblInfo->ShowHint);
    EXPECT_EQ(target.lblInfo->Left(), 7);
    ASSERT_EQ(target.memo->Lines()->Count(), 2);
    EXPECT_EQ(target.memo->Lines()->Strings(0), _D("first"));
    EXPECT_EQ(target.memo->Lines()->Strings(1), _D("second"));
    EXPECT_EQ(target.memo->Width(), 150);
    EXPECT_EQ(takeFormTranslated(mainForm.form), 1);
}

TEST_F(LanguageFile, KeywordsThatChangeNothing)
{
    // Without a known type nothing is applied, not even the width in the first entry. The last two
    // entries have a known keyword that does not fit the component found under that name, and
    // these are passed over without an exception or a false result.
    const char* elements[] = {
        "<btnOK text=\"no type\" width=\"1\"/>",
        "<btnOK type=\"tbutton\" text=\"keywords are case-sensitive\"/>",
        "<btnOK type=\"TSpinEdit\" text=\"unknown keyword\"/>",
        "<btnOK type=\"TToolButton\" text=\"tool buttons keep their caption\"/>",
        "<btnOK type=\"TStatusBar\" number=\"0\" text=\"not a status bar\"/>",
        "<OpenDialog1 type=\"TButton\" text=\"not a control\" width=\"5\"/>",
    };
    for (const char* element : elements) {
        SCOPED_TRACE(element);
        target.btnOK->SetBounds(10, 10, 80, 25);
        target.btnOK->SetCaption(_D("OK"));
        EXPECT_TRUE(translate(target, std::string("<Form name=\"MainForm\">") + element + "</Form>"));
        EXPECT_EQ(target.btnOK->Caption(), _D("OK"));
        EXPECT_EQ(target.btnOK->Width(), 80);
    }
    EXPECT_TRUE(translate(target, "<Form name=\"MainForm\"><btnOK type=\"TToolButton\" text=\"x\" width=\"60\"/></Form>"));
    EXPECT_EQ(target.btnOK->Caption(), _D("OK"));
    EXPECT_EQ(target.btnOK->Width(), 60) << "a tool button's geometry is applied";
}

TEST_F(LanguageFile, ComponentNamesAreFoundAsTheFormFindsThem)
{
    // FindComponent ignores letter case, as the class library's does.
    EXPECT_TRUE(translate(target, "<Form name=\"MainForm\"><BTNOK type=\"TButton\" text=\"found\"/></Form>"));
    // Component names are matched without regard to case, in contrast to the form's own name,
    // where "mainform" does not match "MainForm".
    EXPECT_EQ(target.btnOK->Caption(), _D("found"));
}

// Panels and sections are addressed by `number`, read back from the windows.
TEST_F(LanguageFile, StatusBarAndHeaderNumbers)
{
    // One row for each control made of parts. shown asks the window and held asks the component's
    // collection, so a translation that updates only one of the two is noticed. before is the
    // start of the untouched texts.
    struct Kind {
        const char* keyword;
        const char* component;
        std::function<UnicodeString(TestForm&, int)> shown;
        std::function<UnicodeString(TestForm&, int)> held;
        const char* before;
    };
    const Kind kinds[] = {
        {"TStatusBar", "StatusBar1", [](TestForm& f, int i) { return statusPanelShown(*f.status, i); },
         [](TestForm& f, int i) { return f.status->Panels().Items(i)->Text(); }, "panel "},
        {"THeaderControl", "HeaderControl1", [](TestForm& f, int i) { return headerSectionShown(*f.header, i); },
         [](TestForm& f, int i) { return f.header->Sections().Items(i)->Text(); }, "section "},
    };
    // The error message begins with entry 34 of the string table. SetUp has emptied that table, so
    // the text is supplied here.
    stringResList[34] = _D("Error while parsing XML file !");
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.keyword);
        TestForm form;
        ScriptedModalUI ui;
        auto element = [&](const std::string& attributes) {
            return std::string("<") + k.component + " type=\"" + k.keyword + "\" " + attributes + "/>";
        };
        // Of these elements, number 2 and " +4 " change a part. 9 and -1 lie outside the five
        // parts and are passed over silently, "two" cannot be converted and is reported, and an
        // element lacking either number or text changes nothing. The button at the end shows that
        // translation goes on after the report.
        lang.xmlDoc = languageFile(forms("<Form name=\"MainForm\">" +
                                         element("number=\"2\" text=\"# vantrel links\"") +
                                         element("number=\"9\" text=\"beyond the parts\"") +
                                         element("number=\"-1\" text=\"before the parts\"") +
                                         element("number=\"two\" text=\"bad number\"") +
                                         element("number=\" +4 \" text=\"blanks and a sign\"") +
                                         element("text=\"no number\"") + element("number=\"0\"") +
                                         "<btnOK type=\"TButton\" text=\"still applied\"/></Form>"));
        EXPECT_TRUE(lang.setFormLanguageStrings(&form.form));

        const char* expected[] = {"panel 0", "panel 1", "# vantrel links", "panel 3", "blanks and a sign"};
        for (int i = 0; i < 5; ++i) {
            // Only positions 2 and 4 are taken from the array. The others are built from before,
            // so that the header is compared with "section 0" and not with "panel 0".
            UnicodeString text = i == 2 || i == 4 ? u(expected[i]) : u(k.before) + IntToStr(i);
            EXPECT_EQ(k.shown(form, i), text) << "shown, " << i;
            EXPECT_EQ(k.held(form, i), text) << "held, " << i;
        }
        ASSERT_EQ(ui.messages.size(), 1u) << "only the bad number is reported, out-of-range ones are not";
        const MessageRequest& m = ui.messages[0];
        EXPECT_EQ(m.type, mtError);
        EXPECT_EQ(m.buttons, TMsgDlgButtons{mbOK});
        EXPECT_EQ(m.defaultButton, mbOK);
        // Pos counts from 1, so 1 means the message starts with this text. Entry 34 ends in "!"
        // without a blank; the blank that follows is added when the message is put together. The
        // start is 31 characters long, which is the limit used in the next check.
        EXPECT_EQ(m.text.Pos(_D("Error while parsing XML file ! ")), 1) << m.text;
        EXPECT_GT(m.text.Length(), 31) << "the conversion error's message follows";
        EXPECT_EQ(form.btnOK->Caption(), _D("still applied"));
        EXPECT_EQ(takeFormTranslated(mainForm.form), 1);
    }
}

// The number is converted before the text is looked at: a bad one is reported even on an
// element without text, once per element.
TEST_F(LanguageFile, EveryBadNumberIsReportedOnce)
{
    ScriptedModalUI ui;
    EXPECT_TRUE(translate(target,
                          "<Form name=\"MainForm\">"
                          "  <StatusBar1 type=\"TStatusBar\" number=\"\"/>"
                          "  <HeaderControl1 type=\"THeaderControl\" number=\"1.5\" text=\"x\"/>"
                          "  <StatusBar1 type=\"TStatusBar\" number=\"3\" text=\"after two reports\"/>"
                          "</Form>"));
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(statusPanelShown(*target.status, 3), _D("after two reports"));
    // "1.5" is rejected as a whole and not cut down to 1, so section 1 keeps its text.
    EXPECT_EQ(headerSectionShown(*target.header, 1), _D("section 1"));
}

TEST_F(LanguageFile, MenuItemCaptionAndHint)
{
    target.btnOK->SetCaption(_D("OK"));
    EXPECT_TRUE(translate(target,
                          "<Form name=\"MainForm\">"
                          "  <mnuFile type=\"TMenuItem\" text=\"Datei\" hint=\"Dateien öffnen\"/>"
                          "  <btnOK type=\"TMenuItem\" text=\"not a menu item\"/>"
                          "  <mnuFile type=\"TButton\" text=\"not a control\"/>"
                          "</Form>"));
    // The last element finds the menu item by name, but its keyword is for controls, so it does
    // not overwrite the caption set by the first.
    EXPECT_EQ(target.mnuFile->Caption(), _D("Datei"));
    EXPECT_EQ(target.mnuFile->Hint, u("Dateien öffnen"));
    wchar_t shown[64] = {};
    // mnuFile is the only item in the bar, which makes it position 0.
    GetMenuStringW(GetMenu(target.form.Handle()), 0, shown, 64, MF_BYPOSITION);
    EXPECT_EQ(UnicodeString(shown), _D("Datei")) << "the menu bar shows it";
    EXPECT_EQ(target.btnOK->Caption(), _D("OK"));

    // Each attribute only when present.
    EXPECT_TRUE(translate(target, "<Form name=\"MainForm\"><mnuFile type=\"TMenuItem\" hint=\"\"/></Form>"));
    EXPECT_EQ(target.mnuFile->Caption(), _D("Datei"));
    EXPECT_EQ(target.mnuFile->Hint, _D(""));
}

// "Items" children rename the entries at their position among the element's children.
TEST_F(LanguageFile, ListBoxItemsRenameExistingEntries)
{
    for (const char* entry : {"a", "b", "c", "d", "e"}) target.list->Items()->Add(u(entry));
    // A Windows list box has no message for changing an entry's text, so a rename means removing
    // and inserting the entry, which can lose the selection. Entry 2 is one of those renamed, so
    // this selection puts that to the test.
    target.list->SetItemIndex(2);
    // Positions count the children: "A" is 0, the comment 1, "C" 2, Other 3, the Items without
    // text 4 and the last one 5. So "b" is kept because a comment holds its place, "d" because
    // Other is not an item, "e" because there is no text, and 5 lies past the end. The blanks
    // between the elements do not count.
    EXPECT_TRUE(translate(target,
                          "<Form name=\"MainForm\">"
                          "  <lbChoices type=\"TListBox\" text=\"not the list's text\" width=\"10\">"
                          "    <Items text=\"A\"/>"
                          "    <!-- position 1 -->"
                          "    <Items text=\"C\"/>"
                          "    <Other text=\"not an item\"/>"
                          "    <Items/>"
                          "    <Items text=\"beyond the entries\"/>"
                          "  </lbChoices>"
                          "</Form>"));
    const char* expected[] = {"A", "b", "C", "d", "e"};
    HWND h = target.list->Handle();
    ASSERT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), 5) << "no entry is added";
    for (int i = 0; i < 5; ++i) {
        wchar_t text[64] = {};
        SendMessageW(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(UnicodeString(text), u(expected[i])) << i;
    }
    EXPECT_EQ(target.list->ItemIndex(), 2) << "the selection stays";
    EXPECT_EQ(target.list->Width(), 150) << "the list box's own attributes are not applied";
}

TEST_F(LanguageFile, BadGeometryEndsTheTranslation)
{
    // The first value belongs to a component that does not exist and still throws, so geometry is
    // converted before the component is looked up. An empty value is a bad number too, not a
    // missing attribute.
    const char* badValues[] = {
        "<notThere type=\"TButton\" width=\"wide\"/>",
        "<btnOK type=\"TButton\" right=\"16px\"/>",
        "<lblInfo type=\"TLabel\" top=\"\"/>",
    };
    for (const char* bad : badValues) {
        SCOPED_TRACE(bad);
        target.form.SetCaption(_D("designer caption"));
        target.lblInfo->SetCaption(_D("info"));
        target.btnOK->SetCaption(_D("OK"));
        lang.xmlDoc = languageFile(forms(std::string("<Form name=\"MainForm\" text=\"new\">"
                                                     "<lblInfo type=\"TLabel\" text=\"applied before\"/>") +
                                         bad + "<btnOK type=\"TButton\" text=\"never reached\"/></Form>"));
        // Unlike a bad part number, which is reported and passed over, this error leaves the
        // method. What came before it is not rolled back, so caption and label are already changed
        // while the button after it is not reached.
        EXPECT_THROW(lang.setFormLanguageStrings(&target.form), EConvertError);
        EXPECT_EQ(target.form.Caption(), _D("new"));
        EXPECT_EQ(target.lblInfo->Caption(), _D("applied before"));
        EXPECT_EQ(target.btnOK->Caption(), _D("OK"));
        // The notification is posted after the entries have been applied, so the exception
        // prevents it. Registration comes before them and therefore stands.
        EXPECT_EQ(takeFormTranslated(mainForm.form), 0);
        EXPECT_EQ(formsList.count(&target.form), 1u);
    }
}

TEST_F(LanguageFile, TranslatingTwiceGivesTheSameForm)
{
    const std::string entries =
        "<Form name=\"MainForm\" text=\"T\"><btnOK type=\"TButton\" text=\"go\" width=\"70\" right=\"10\"/></Form>";
    EXPECT_TRUE(translate(target, entries));
    EXPECT_TRUE(lang.setFormLanguageStrings(&target.form));
    EXPECT_EQ(target.btnOK->Caption(), _D("go"));
    // 400 - 10 - 70 = 320 on both passes. The edge is calculated from the parent's width and not
    // from the button's current position, so a repeated translation does not shift it.
    EXPECT_EQ(target.btnOK->Left(), 320);
    EXPECT_EQ(target.btnOK->Width(), 70);
}

TEST_F(LanguageFile, RightNeedsAParent)
{
    // Made for the form but given no parent, so it is found by name and has nothing to measure a
    // right edge from. The width is applied all the same, and right is passed over, leaving the
    // old left of 10.
    TButton* loose = makeComponent<TButton>(&target.form);
    loose->Name = _D("btnLoose");
    loose->SetBounds(10, 10, 80, 25);
    EXPECT_TRUE(translate(target, "<Form name=\"MainForm\"><btnLoose type=\"TButton\" width=\"75\" right=\"16\"/></Form>"));
    EXPECT_EQ(loose->Width(), 75);
    EXPECT_EQ(loose->Left(), 10);
}
