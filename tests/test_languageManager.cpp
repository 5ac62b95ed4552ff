// The language manager: built-in tables, the start language from the system locale and the
// INI setting, loading language files and their messages, and the list of language files.
#include <gtest/gtest.h>

#include "Classes.h"
#include "ImgList.h"
#include "Menus.h"
#include "language/TLanguageSrc.h"
#include "language/languageTables.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"

#include <memory>
#include <string>

namespace {

// Builds TLanguage managers over a scratch folder of tiny language files and checks which file
// ends up loaded, what reaches the string table, the messages, the INI file and the "Language"
// submenu. The constructor already picks the code and loads, so files and INI have to be written
// before a manager is started. The text of string 500 names its file, which makes the loaded file
// visible. stringResList and formsList are globals shared between tests, so the fixture empties
// them. Menu tests build on the same fixture and add a menu bar and an image list.
UnicodeString u(const char* utf8) { return UnicodeString::fromUtf8(utf8); }

// Written as we ship language files: UTF-16LE with BOM, CR LF.
void writeUtf16File(const UnicodeString& path, const std::string& utf8Text)
{
    // CR is inserted on the UTF-8 bytes before conversion. That works because the byte of '\n'
    // cannot occur inside a multi-byte UTF-8 character.
    std::string crlf;
    for (char c : utf8Text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string bytes = "\xFF\xFE";
    // Each 16-bit unit goes out low byte first, to match the FF FE mark: "ñ" (U+00F1) becomes F1
    // 00.
    for (WideChar c : UnicodeString::fromUtf8(crlf).str()) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    // A fatal assertion in a helper leaves just the helper. The calling test is marked failed but
    // runs on.
    ASSERT_TRUE(fileio::writeAll(path, bytes));
}

// A language file whose string 500 names its code, so a test sees which file was loaded.
void writeLanguageFile(const UnicodeString& folder, const char* code)
{
    // The name is appended directly, so the folder has to end in a path delimiter.
    writeUtf16File(folder + _D("vantrelDL_") + u(code) + _D(".xml"),
                   std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Tarnwick_IT_Solutions_ltd>\n"
                               "<Stringresource><StringRes id=\"500\" text=\"file ") +
                       code + "\"/></Stringresource>\n</Tarnwick_IT_Solutions_ltd>\n");
}

// Counts WM_LANGUAGE_LOADED and remembers what the string table held when it came.
class RecordingForm : public TForm {
public:
    RecordingForm() : TForm(nullptr) {}
    int languageLoaded = 0;
    UnicodeString tableAtNotification;

protected:
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LANGUAGE_LOADED) {
            ++languageLoaded;
            auto found = stringResList.find(500);
            tableAtNotification = found != stringResList.end() ? found->second : UnicodeString(_D("<none>"));
            return 0;
        }
        return TForm::wndProc(message, wParam, lParam);
    }
};

// Google Test makes a new fixture object for each test, so the form's counter starts at 0 every
// time. Files, INI and global tables live outside the object and are handled in SetUp and
// TearDown.
class LanguageManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        stringResList.clear();
        folder = testfiles::scratchFolder(L"languageManager");
        iniPath = folder + _D("settings.ini");
    }
    void TearDown() override
    {
        // The manager goes first, while the form it was given and the global tables still exist.
        manager.reset();
        stringResList.clear();
        formsList.clear();
        testfiles::removeTree(folder);
    }

    void writeShippedFiles()
    {
        for (const char* code : {"gb", "de", "fr", "es"}) writeLanguageFile(folder, code);
    }
    void writeIni(const char* value)
    {
        // The value is written unchanged after "=", so blanks, tabs and capitals reach the code
        // that reads the setting.
        writeUtf16File(iniPath, std::string("[globalSettings]\nLanguage=") + value + "\n");
    }
    TLanguage& start(unsigned long lcid, const UnicodeString& languageFolder)
    {
        // The new manager is fully constructed, loading included, before the assignment destroys
        // the previous one. A reference returned by an earlier call is invalid from then on.
        manager = std::make_unique<TLanguage>(lcid, iniPath, languageFolder, _D("vantrelDL"), _D("Forms"), &mainForm,
                                              nullptr, nullptr, nullptr, nullptr, nullptr);
        return *manager;
    }
    TLanguage& start(unsigned long lcid) { return start(lcid, folder); }

    UnicodeString folder;
    UnicodeString iniPath;
    RecordingForm mainForm;
    ScriptedModalUI ui;
    std::unique_ptr<TLanguage> manager;
};

}  // namespace

// ---- built-in tables ----

TEST(LanguageTables, SizesAndSamples)
{
    const auto& codes = builtinCountryCodes();
    const auto& names = builtinCountryNames();
    // The sizes are asserted fatally because the fixed indexes below, up to 246, would otherwise
    // read past the end.
    ASSERT_EQ(codes.size(), 247u);
    ASSERT_EQ(names.size(), 247u);
    EXPECT_EQ(codes[0], _D("ad"));
    EXPECT_EQ(codes[11], _D("at"));
    EXPECT_EQ(codes[55], _D("de"));
    // "sl" stands in the table twice, at 193 and 201. A search from the front stops at 193, the
    // entry named "Scottish".
    EXPECT_EQ(codes[193], _D("sl"));
    EXPECT_EQ(codes[201], _D("sl"));
    EXPECT_EQ(codes[246], _D("zw"));
    EXPECT_EQ(names[36], _D("Catalan"));
    EXPECT_EQ(names[55], _D("Deutsch"));
    EXPECT_EQ(names[57], _D("Denmark"));
    EXPECT_EQ(names[65], _D("English"));
    EXPECT_EQ(names[67], u("Español"));
    EXPECT_EQ(names[69], _D("Europeanunion"));
    EXPECT_EQ(names[70], _D("fam"));
    EXPECT_EQ(names[76], u("Français"));
    EXPECT_EQ(names[78], _D("English"));
    EXPECT_EQ(names[109], _D("Italiano"));
    EXPECT_EQ(names[193], _D("Scottish"));
    EXPECT_EQ(names[239], _D("Walsh"));
    // Both tables run in parallel by index. Where there is no separate display name, the name is
    // the code itself, so the count catches an entry that gained or lost one.
    int differing = 0;
    for (size_t i = 0; i < codes.size(); ++i)
        if (names[i] != codes[i]) ++differing;
    EXPECT_EQ(differing, 12);

    const auto& locales = builtinLcidToCode();
    EXPECT_EQ(locales.size(), 134u);
    EXPECT_EQ(locales.at(0x0401), _D("sa"));
    EXPECT_EQ(locales.at(0x0407), _D("de"));
    EXPECT_EQ(locales.at(0x0409), _D("us"));
    EXPECT_EQ(locales.at(0x0813), _D("be"));
    // The locale table gives a country, not necessarily a language with a file: 0x0C07 becomes
    // "at" here, and the replacement table below leads from "at" to "de".
    EXPECT_EQ(locales.at(0x0C07), _D("at"));
    EXPECT_EQ(locales.at(0x2409), _D("cb"));
    EXPECT_EQ(locales.at(0x500A), _D("pr"));

    const auto& replacements = builtinLangReplacement();
    EXPECT_EQ(replacements.size(), 115u);
    // Exactly the codes that the locale table produces.
    for (const auto& entry : locales) EXPECT_EQ(replacements.count(entry.second), 1u) << entry.second.c_str();
    EXPECT_EQ(replacements.at(_D("be")), _D("fr"));
    EXPECT_EQ(replacements.at(_D("at")), _D("de"));
    EXPECT_EQ(replacements.at(_D("de")), _D("gb"));
    EXPECT_EQ(replacements.at(_D("ie")), _D("gd"));
    EXPECT_EQ(replacements.at(_D("my")), _D("ms"));
    EXPECT_EQ(replacements.at(_D("fi")), _D("sv"));
    EXPECT_EQ(replacements.at(_D("br")), _D("pt"));
    EXPECT_EQ(replacements.at(_D("ye")), _D("ar"));
    EXPECT_EQ(replacements.at(_D("zu")), _D("gb"));

    // Some codes with a replacement have no entry in the country table, and so no flag index.
    // Their number is pinned to expose a change in either table.
    int codesWithoutFlag = 0;
    for (const auto& entry : replacements) {
        bool hasFlag = false;
        for (const auto& code : codes) hasFlag = hasFlag || code == entry.first;
        if (!hasFlag) ++codesWithoutFlag;
    }
    EXPECT_EQ(codesWithoutFlag, 19);
}

// ---- start language ----

TEST_F(LanguageManager, AustrianLocaleWithoutIniLoadsGermanTwice)
{
    writeShippedFiles();
    // 0x0C07 maps to "at". There is no file for "at", so its replacement "de" is loaded, and
    // currentLanguage holds the code after replacement.
    TLanguage& lang = start(0x0C07);
    EXPECT_EQ(lang.osLanguageId, 0x0C07);
    EXPECT_EQ(lang.currentLanguage, _D("de"));
    EXPECT_EQ(stringResList[500], _D("file de"));
    EXPECT_EQ(mainForm.languageLoaded, 2) << "silent first load, then the INI step's";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(lang.xmlFileName, _D("vantrelDL_de.xml"));
    EXPECT_EQ(lang.xmlFilePath, folder + _D("vantrelDL_de.xml"));
    // The list comes from the files in the folder, so four of the 247 table entries appear.
    // languageByName is the reverse map, from display name to code.
    ASSERT_EQ(lang.availableLanguages.size(), 4u);
    EXPECT_EQ(lang.availableLanguages[_D("de")], _D("Deutsch"));
    EXPECT_EQ(lang.availableLanguages[_D("es")], u("Español"));
    EXPECT_EQ(lang.availableLanguages[_D("fr")], u("Français"));
    EXPECT_EQ(lang.availableLanguages[_D("gb")], _D("English"));
    EXPECT_EQ(lang.languageByName[_D("Deutsch")], _D("de"));
    EXPECT_EQ(lang.countryCodes->Count(), 247);
    EXPECT_EQ(lang.countryNames->Count(), 247);
    EXPECT_EQ(lang.lcidToCode.size(), 134u);
    EXPECT_EQ(lang.langReplacement.size(), 115u);
    EXPECT_EQ(lang.flagImageOffset, 0);
}

TEST_F(LanguageManager, SystemLocaleChoosesTheFile)
{
    writeShippedFiles();
    struct Case {
        unsigned long lcid;
        const wchar_t* code;
    } cases[] = {{0x0409, L"gb"}, {0x0813, L"fr"}, {0x0407, L"de"}, {0x040A, L"es"}, {0x7777, L"gb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        // Emptied so that text left by the previous round cannot satisfy the check on string 500.
        stringResList.clear();
        TLanguage& lang = start(c.lcid);
        EXPECT_EQ(lang.currentLanguage, c.code);
        EXPECT_EQ(stringResList[500], UnicodeString(_D("file ")) + c.code);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(LanguageManager, UnknownLocaleKeepsACurrentCode)
{
    writeShippedFiles();
    TLanguage& lang = start(0x0407);
    // Mapping an unknown locale still records its id but leaves a code that is already set. "gb"
    // is filled in when the code is empty, as the next step shows.
    lang.mapOSLang2TLanguage(0x7777);
    EXPECT_EQ(lang.osLanguageId, 0x7777);
    EXPECT_EQ(lang.currentLanguage, _D("de"));
    lang.currentLanguage = UnicodeString();
    lang.mapOSLang2TLanguage(0x7777);
    EXPECT_EQ(lang.currentLanguage, _D("gb"));
    // Mapping alone neither loads nor replaces: the code stays "at", whereas a start with the same
    // locale ends at "de".
    lang.mapOSLang2TLanguage(0x0C07);
    EXPECT_EQ(lang.currentLanguage, _D("at"));
}

TEST_F(LanguageManager, IniSettingIsTrimmedCutAndLowered)
{
    writeShippedFiles();
    // Each value comes down to "de": surrounding blanks and tabs go, two characters are kept, and
    // these are lowered, so "Deutsch" becomes "De" and then "de".
    for (const char* value : {"  DE  ", "Deutsch", "de", "\tDE"}) {
        SCOPED_TRACE(value);
        writeIni(value);
        // This locale alone would lead to "gb", so "de" proves that the INI setting overrides the
        // system language.
        TLanguage& lang = start(0x0409);
        EXPECT_EQ(lang.currentLanguage, _D("de"));
        EXPECT_EQ(stringResList[500], _D("file de"));
    }
}

TEST_F(LanguageManager, DanishFileIsLoadedButNotListed)
{
    writeLanguageFile(folder, "gb");
    writeLanguageFile(folder, "da");
    TLanguage& lang = start(0x0406);
    EXPECT_EQ(lang.currentLanguage, _D("da"));
    EXPECT_EQ(stringResList[500], _D("file da"));
    // Loading needs just the file, but listing also needs the code in the country table. "da" is
    // not in it, hence no menu entry and no flag index.
    EXPECT_EQ(lang.availableLanguages.size(), 1u);
    EXPECT_EQ(lang.availableLanguages.count(_D("da")), 0u);
    EXPECT_EQ(lang.getCountryImageIndex(), -1);
}

// A folder named like a language file is no language: it must not be offered in the menu.
TEST_F(LanguageManager, AFolderNamedLikeALanguageFileIsNotListed)
{
    writeLanguageFile(folder, "gb");
    // The folder matches the file name pattern and "fr" is a known code, so its being a folder is
    // the one thing that can keep it off the list.
    ASSERT_TRUE(ForceDirectories(IncludeTrailingPathDelimiter(folder) + _D("vantrelDL_fr.xml")));
    TLanguage& lang = start(0x0809);
    EXPECT_EQ(lang.availableLanguages.size(), 1u);
    EXPECT_EQ(lang.availableLanguages.count(_D("fr")), 0u);
    EXPECT_EQ(lang.languageByName.count(u("Français")), 0u);
    RemoveDirectoryW((IncludeTrailingPathDelimiter(folder) + _D("vantrelDL_fr.xml")).c_str());
}

TEST_F(LanguageManager, TwoEnglishFiles)
{
    writeLanguageFile(folder, "en");
    writeLanguageFile(folder, "gb");
    TLanguage& lang = start(0x0809);
    EXPECT_EQ(lang.availableLanguages.size(), 2u);
    EXPECT_EQ(lang.availableLanguages[_D("en")], _D("English"));
    EXPECT_EQ(lang.availableLanguages[_D("gb")], _D("English"));
    // "en" and "gb" share the display name "English". The map by code keeps both, while the map by
    // name has room for one. Which code wins is left open.
    ASSERT_EQ(lang.languageByName.size(), 1u);
    UnicodeString code = lang.languageByName[_D("English")];
    EXPECT_TRUE(code == _D("en") || code == _D("gb"));
}

TEST_F(LanguageManager, FolderWithoutTrailingDelimiter)
{
    writeShippedFiles();
    // Both the path of the loaded file and the search for the list have to add the missing
    // delimiter. Without it neither would look inside the folder.
    TLanguage& lang = start(0x0407, ExcludeTrailingPathDelimiter(folder));
    EXPECT_EQ(lang.currentLanguage, _D("de"));
    EXPECT_EQ(stringResList[500], _D("file de"));
    EXPECT_EQ(lang.availableLanguages.size(), 4u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LanguageManager, FolderThatCannotBeListed)
{
    TLanguage& lang = start(0x0407, folder + _D("missing"));
    EXPECT_FALSE(lang.createLanguageMaps());
    EXPECT_TRUE(lang.availableLanguages.empty());
    EXPECT_TRUE(lang.languageByName.empty());
    // An existing folder without language files lists fine.
    lang.languageFolder = folder;
    EXPECT_TRUE(lang.createLanguageMaps());
}

// ---- loading and its messages ----

TEST_F(LanguageManager, MissingFileAfterOneReplacementStep)
{
    stringResList.clear();
    // Strings 32 and 33 are the texts before and after the file path in the error message. String
    // 500 shows that the base table stays in place when no file loads.
    std::map<int, UnicodeString> base{{32, _D("Missing:")}, {33, _D("Check it.")}, {500, _D("base")}};
    // Built directly because start() passes no base table. "de" has no file and its replacement
    // "gb" has none either, so the load fails after one step.
    manager = std::make_unique<TLanguage>(0x0407, iniPath, folder, _D("vantrelDL"), _D("Forms"), &mainForm, nullptr,
                                          nullptr, nullptr, nullptr, &base);
    TLanguage& lang = *manager;
    // The silent first load says nothing; the INI step's load reports the file of "gb".
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message separates its parts with LF CR, in that order. For a missing file it ends in 25
    // blanks, which the message for a malformed file does not have.
    UnicodeString expected = UnicodeString(_D("Missing:\n\r")) + folder + _D("vantrelDL_gb.xml\n\rCheck it.") +
                             UnicodeString(WideStdString(25, L' '));
    EXPECT_EQ(ui.messages[0].text, expected);
    EXPECT_EQ(ui.messages[0].type, mtError);
    // A failed load leaves the code it tried last, here the replacement and not the "de" of the
    // locale.
    EXPECT_EQ(lang.currentLanguage, _D("gb"));
    EXPECT_FALSE(lang.xmlDoc);
    EXPECT_EQ(stringResList[500], _D("base"));
    EXPECT_EQ(mainForm.languageLoaded, 0);

    // A replacement whose file is missing is not replaced again.
    writeLanguageFile(folder, "gb");
    // "ie" is replaced by "gd", which has no file, and the search ends there although "gb" now
    // exists. With true as second argument the failure is silent, so the message count stays at 1.
    EXPECT_FALSE(lang.changeLanguage(_D("ie"), true));
    EXPECT_EQ(lang.currentLanguage, _D("gd"));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(LanguageManager, MalformedFileKeepsThePreviousDocument)
{
    writeShippedFiles();
    std::map<int, UnicodeString> base{{32, _D("A:")}, {33, _D("B")}};
    manager = std::make_unique<TLanguage>(0x0407, iniPath, folder, _D("vantrelDL"), _D("Forms"), &mainForm, nullptr,
                                          nullptr, nullptr, nullptr, &base);
    TLanguage& lang = *manager;
    // Kept to compare identity later: a failed parse must leave this very document in place, not
    // an equal one.
    Xml::IXMLDocumentPtr previous = lang.xmlDoc;
    // Written after the start, so the manager has German loaded when it meets the unclosed
    // element.
    writeUtf16File(folder + _D("vantrelDL_fr.xml"), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<open>\n");
    int loadedBefore = mainForm.languageLoaded;
    EXPECT_FALSE(lang.changeLanguage(_D("fr"), false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, UnicodeString(_D("A:\n\r")) + folder + _D("vantrelDL_fr.xml\n\rB"));
    EXPECT_EQ(ui.messages[0].type, mtError);
    // The code has already moved to "fr" while document and strings are still German.
    // changeLanguage does not take the code back on failure; a selection from the menu does.
    EXPECT_EQ(lang.currentLanguage, _D("fr"));
    EXPECT_EQ(lang.xmlDoc, previous);
    EXPECT_EQ(stringResList[500], _D("file de"));
    EXPECT_EQ(mainForm.languageLoaded, loadedBefore);
}

TEST_F(LanguageManager, MainFormIsToldBeforeTheTableIsRefilled)
{
    writeShippedFiles();
    TLanguage& lang = start(0x0407);
    EXPECT_TRUE(lang.changeLanguage(_D("fr"), false));
    // A handler of WM_LANGUAGE_LOADED that reads the string table still gets the previous
    // language. During the switch from "de" to "fr" the form sees "file de".
    EXPECT_EQ(mainForm.tableAtNotification, _D("file de"));
    EXPECT_EQ(stringResList[500], _D("file fr"));
    EXPECT_TRUE(lang.changeLanguage(_D("ca"), false)) << "replaced by fr";
    EXPECT_EQ(lang.currentLanguage, _D("fr"));
}

// ---- helpers ----

TEST_F(LanguageManager, Helpers)
{
    writeShippedFiles();
    TLanguage& lang = start(0x0409);
    EXPECT_EQ(lang.getLangReplacement(_D("be")), _D("fr"));
    EXPECT_EQ(lang.getLangReplacement(_D("us")), _D("gb"));
    // Keys are compared with case, so "BE" misses the entry "be" and gets "gb", the same answer as
    // for the unknown code "xx".
    EXPECT_EQ(lang.getLangReplacement(_D("BE")), _D("gb")) << "exact keys";
    EXPECT_EQ(lang.getLangReplacement(_D("xx")), _D("gb"));

    // findInStringList respects case while the list's own IndexOf does not: "GB" gives -1 here and
    // 78 there. A null list also gives -1.
    EXPECT_EQ(lang.findInStringList(lang.countryCodes, _D("GB")), -1);
    EXPECT_EQ(lang.countryCodes->IndexOf(_D("GB")), 78);
    EXPECT_EQ(lang.findInStringList(lang.countryCodes, _D("gb")), 78);
    EXPECT_EQ(lang.findInStringList(nullptr, _D("gb")), -1);

    lang.currentLanguage = _D("sl");
    // Of the two entries "sl" the first one, 193, supplies the picture.
    EXPECT_EQ(lang.getCountryImageIndex(), 193);
    lang.currentLanguage = _D("DE");
    // The flag search ignores case, unlike findInStringList: "DE" finds 55.
    EXPECT_EQ(lang.getCountryImageIndex(), 55);
    lang.currentLanguage = _D("zz");
    EXPECT_EQ(lang.getCountryImageIndex(), -1);
}

TEST_F(LanguageManager, StringRemove)
{
    writeShippedFiles();
    TLanguage& lang = start(0x0409);
    // An empty replacement deletes each match, including those at the start and at the end.
    EXPECT_EQ(lang.wStringRemove(_D("&Deu&tsch&"), _D("&"), UnicodeString()), _D("Deutsch"));
    EXPECT_EQ(lang.wStringRemove(_D("a--b--c"), _D("--"), _D("+")), _D("a+b+c"));
    // An empty search text finds nothing, and the input comes back unchanged.
    EXPECT_EQ(lang.wStringRemove(_D("abc"), UnicodeString(), _D("x")), _D("abc"));
    EXPECT_EQ(lang.wStringRemove(_D("abc"), _D("x"), _D("y")), _D("abc"));
    // The text after a match is carried over up to 10000 characters: "a" plus 10000 of the 12000
    // "r" gives a length of 10001.
    UnicodeString longRest(WideStdString(12000, L'r'));
    UnicodeString result = lang.wStringRemove(UnicodeString(_D("a&")) + longRest, _D("&"), UnicodeString());
    EXPECT_EQ(result.Length(), 1 + 10000);
}

// ---- the "Language" submenu ----

namespace {

// A main form with a menu bar whose "Language" item carries the submenu.
class LanguageMenu : public LanguageManager {
protected:
    void SetUp() override
    {
        // The base comes first, since it creates the folder and INI path that startWithMenu uses.
        LanguageManager::SetUp();
        menu = makeComponent<TMainMenu>(&mainForm);
        languageItem = makeComponent<TMenuItem>(&mainForm);
        languageItem->Name = _D("Language");
        languageItem->SetCaption(_D("Language"));
        menu->Items()->Add(languageItem);
        mainForm.SetMenu(menu);
        images = std::make_unique<TImageList>(nullptr);
        // Ten pictures stand for images the host program already has, giving a flag offset other
        // than zero. Their content is left undefined because the tests look at counts and indexes.
        for (int i = 0; i < 10; ++i) {
            HBITMAP picture = CreateBitmap(16, 16, 1, 32, nullptr);
            images->Add(picture);
            DeleteObject(picture);
        }
    }
    void TearDown() override
    {
        // images belongs to this derived class and is destroyed before the members of the base, so
        // the manager using it has to be gone by then.
        manager.reset();
        LanguageManager::TearDown();
    }
    TLanguage& startWithMenu(unsigned long lcid, TImageList* imageList)
    {
        // Differs from start() in handing over the menu and, if given, the image list.
        manager = std::make_unique<TLanguage>(lcid, iniPath, folder, _D("vantrelDL"), _D("Forms"), &mainForm, menu,
                                              imageList, nullptr, nullptr, nullptr);
        return *manager;
    }
    TMenuItem* itemNamed(const wchar_t* caption)
    {
        // Returns the first match, or null. Selecting a language rebuilds the submenu, so look the
        // item up again after a click instead of keeping the pointer.
        for (int i = 0; i < languageItem->Count(); ++i)
            if (languageItem->Items(i)->Caption() == caption) return languageItem->Items(i);
        return nullptr;
    }
    // As the user's click arrives: through the menu's command.
    void click(const wchar_t* caption)
    {
        TMenuItem* item = itemNamed(caption);
        ASSERT_NE(item, nullptr) << caption;
        ASSERT_TRUE(TMenuItem::dispatchCommand(item->Command()));
    }
    UnicodeString iniSetting()
    {
        wchar_t value[64] = {};
        GetPrivateProfileStringW(L"globalSettings", L"Language", L"<none>", value, 64, iniPath.c_str());
        return value;
    }

    TMainMenu* menu = nullptr;
    TMenuItem* languageItem = nullptr;
    std::unique_ptr<TImageList> images;
};

}  // namespace

TEST_F(LanguageMenu, SubmenuListsTheFilesWithTheCurrentOneTicked)
{
    writeShippedFiles();
    ASSERT_EQ(images->Count(), 10);
    TLanguage& lang = startWithMenu(0x0C07, images.get());
    // The offset is the number of pictures the host's list held before: 10.
    EXPECT_EQ(lang.flagImageOffset, 10);
    ASSERT_EQ(languageItem->Count(), 4);
    // Ascending order of code: de, es, fr, gb.
    EXPECT_EQ(languageItem->Items(0)->Caption(), _D("Deutsch"));
    EXPECT_EQ(languageItem->Items(1)->Caption(), u("Español"));
    EXPECT_EQ(languageItem->Items(2)->Caption(), u("Français"));
    EXPECT_EQ(languageItem->Items(3)->Caption(), _D("English"));
    // Two tick pictures come first and the flags follow: offset 10 + 2 + index 55 of "de" = 67. In
    // the submenu, offset + 1 marks the current language and offset + 0 the others.
    EXPECT_EQ(languageItem->ImageIndex(), 67);
    EXPECT_EQ(languageItem->Items(0)->ImageIndex(), 11);
    EXPECT_EQ(languageItem->Items(1)->ImageIndex(), 10);
    EXPECT_EQ(languageItem->Items(3)->ImageIndex(), 10);
}

TEST_F(LanguageMenu, WithoutImageListTheOffsetIsZero)
{
    writeShippedFiles();
    TLanguage& lang = startWithMenu(0x0409, nullptr);
    EXPECT_EQ(lang.flagImageOffset, 0);
    // The same sum with offset 0: the flag of "gb" is 2 + 78, and the tick pictures are 1 and 0.
    EXPECT_EQ(languageItem->ImageIndex(), 2 + 78);
    EXPECT_EQ(itemNamed(L"English")->ImageIndex(), 1);
    EXPECT_EQ(itemNamed(L"Deutsch")->ImageIndex(), 0);
}

TEST_F(LanguageMenu, SelectingALanguageLoadsTranslatesAndWritesTheSetting)
{
    writeShippedFiles();
    TLanguage& lang = startWithMenu(0x0409, nullptr);
    click(L"Deutsch");
    EXPECT_EQ(lang.currentLanguage, _D("de"));
    EXPECT_EQ(stringResList[500], _D("file de"));
    // The click also stores the choice, so a later start reads it from the INI file.
    EXPECT_EQ(iniSetting(), _D("de"));
    ASSERT_EQ(languageItem->Count(), 4) << "rebuilt after the click";
    EXPECT_EQ(itemNamed(L"Deutsch")->ImageIndex(), 1);
    EXPECT_EQ(itemNamed(L"English")->ImageIndex(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LanguageMenu, SelectingADeletedFileLoadsItsReplacement)
{
    writeShippedFiles();
    TLanguage& lang = startWithMenu(0x0409, nullptr);
    // Deleted after the start, so the submenu still offers "Deutsch". The click then takes the
    // replacement "gb", and the INI file receives the code that was loaded, not the one clicked.
    DeleteFileW((folder + _D("vantrelDL_de.xml")).c_str());
    click(L"Deutsch");
    EXPECT_EQ(lang.currentLanguage, _D("gb"));
    EXPECT_EQ(stringResList[500], _D("file gb"));
    EXPECT_EQ(iniSetting(), _D("gb"));
}

TEST_F(LanguageMenu, FailedSelectionKeepsAndWritesThePreviousCode)
{
    writeShippedFiles();
    TLanguage& lang = startWithMenu(0x040C, nullptr);
    ASSERT_EQ(lang.currentLanguage, _D("fr"));
    DeleteFileW((folder + _D("vantrelDL_de.xml")).c_str());
    // With "gb" gone as well, the one replacement step for "de" fails too. The selection reports
    // this once and returns to "fr", so code, strings and INI setting agree again.
    DeleteFileW((folder + _D("vantrelDL_gb.xml")).c_str());
    click(L"Deutsch");
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(lang.currentLanguage, _D("fr"));
    EXPECT_EQ(stringResList[500], _D("file fr"));
    EXPECT_EQ(iniSetting(), _D("fr"));
}

TEST_F(LanguageMenu, UnknownCaptionIsIgnored)
{
    writeShippedFiles();
    TLanguage& lang = startWithMenu(0x0409, nullptr);
    TMenuItem other(nullptr);
    other.SetCaption(_D("Klingon"));
    // The caption is looked up among the listed names. With no match nothing is loaded and no
    // setting is written.
    lang.selectLanguage(&other);
    EXPECT_EQ(lang.currentLanguage, _D("gb"));
    EXPECT_EQ(iniSetting(), _D("<none>"));
    // Menu captions may carry "&" for access keys. They are removed before the lookup, so this
    // still finds "Deutsch".
    other.SetCaption(_D("&Deu&tsch"));
    lang.selectLanguage(&other);
    EXPECT_EQ(lang.currentLanguage, _D("de"));
}

// ---- flag pictures ----

TEST_F(LanguageMenu, FlagPicturesAreAppendedToTheHostsImages)
{
    // The pictures are a bitmap resource of the running program. A test program linked without it
    // skips the test instead of failing.
    if (!FindResourceW(nullptr, L"TIMAGELIST", MAKEINTRESOURCEW(2) /* RT_BITMAP */))
        GTEST_SKIP() << "this test program carries no flag pictures";
    writeShippedFiles();
    TLanguage& lang = startWithMenu(0x0407, images.get());
    ASSERT_NE(lang.countryImages, nullptr);
    EXPECT_EQ(lang.countryImages->Count(), 250);
    // The flags go behind the host's own pictures, so the host's indexes 0 to 9 keep their
    // meaning.
    EXPECT_EQ(images->Count(), 10 + 250);
    EXPECT_EQ(lang.flagImageOffset, 10);
    EXPECT_EQ(languageItem->ImageIndex(), 10 + 2 + 55);
}
