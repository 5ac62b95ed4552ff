// TLanguage: the start language, loading a language file, the list of language files and
// the INI setting.
#include "language/TLanguageSrc.h"

#include "ImgList.h"
#include "language/languageTables.h"
#include "winutil/folderEntries.h"
#include "winutil/iniFile.h"

#include <windows.h>

namespace {

// Picks a language code, turns it into the path of an XML file and makes that file the source of
// the form texts. The constructor derives a code from the system locale, tries its file quietly,
// lists the usable files, then lets the INI value decide and builds the menu. Both start-up and a
// menu choice load through changeLanguage. That method moves currentLanguage before it knows
// whether the file works, so callers repair the member after a failure, while xmlDoc and
// loadedLanguage change only on success.
const wchar_t* const iniSection = L"globalSettings";
const wchar_t* const iniKey = L"Language";

// The text of the "language file missing / not readable" message.
UnicodeString fileErrorText(const UnicodeString& path, bool withTrailingBlanks)
{
    UnicodeString text = stringResList[idLanguageFileError] + _D("\n\r") + path + _D("\n\r") + stringResList[idLanguageNotSet];
    if (withTrailingBlanks) text += UnicodeString(WideStdString(25, L' '));
    return text;
}

}  // namespace

TLanguage::TLanguage(UnicodeString aIniFilePath, UnicodeString aLanguageFolder, UnicodeString aFilePrefix,
                     UnicodeString aFormsNodeName, TForm* aMainForm, TMainMenu* aMainMenu, TImageList* imageList,
                     TLanguageMenuDrawHandler aOnAdvancedDrawItem, TLanguageMenuMeasureHandler aOnMeasureItem,
                     std::map<int, UnicodeString>* aBaseStringTable)
    : TLanguage(GetSystemDefaultLCID(), aIniFilePath, aLanguageFolder, aFilePrefix, aFormsNodeName, aMainForm,
                aMainMenu, imageList, std::move(aOnAdvancedDrawItem), std::move(aOnMeasureItem), aBaseStringTable)
{
}

// The order of the steps counts: the code tables must exist before the locale id is looked up and
// before files are listed, and the flag offset and the language list must be ready before
// setLanguageFromIni builds the menu. TComponent gets no owner, so whoever creates the object must
// delete it.
TLanguage::TLanguage(unsigned long systemLocaleId, UnicodeString aIniFilePath, UnicodeString aLanguageFolder,
                     UnicodeString aFilePrefix, UnicodeString aFormsNodeName, TForm* aMainForm, TMainMenu* aMainMenu,
                     TImageList* imageList, TLanguageMenuDrawHandler aOnAdvancedDrawItem,
                     TLanguageMenuMeasureHandler aOnMeasureItem, std::map<int, UnicodeString>* aBaseStringTable)
    : TComponent(nullptr),
      formsNodeName(aFormsNodeName),
      languageFolder(aLanguageFolder),
      filePrefix(aFilePrefix),
      iniFilePath(aIniFilePath),
      mainForm(aMainForm),
      mainMenu(aMainMenu),
      onAdvancedDrawItem(std::move(aOnAdvancedDrawItem)),
      onMeasureItem(std::move(aOnMeasureItem)),
      baseStringTable(aBaseStringTable)
{
    loadFlagImages();
    createCountryList();
    // No document yet: this only copies the base table.
    createStringResMap(baseStringTable);
    mapOSLang2TLanguage(systemLocaleId);
    // A failure is ignored here, because setLanguageFromIni loads once more at the end and reports
    // what went wrong.
    changeLanguage(currentLanguage, true);
    if (imageList) appendFlagImages(imageList);
    createLanguageMaps();
    setLanguageFromIni(iniFilePath);
}

TLanguage::~TLanguage() { releaseFlagImages(); }

void TLanguage::createCountryList()
{
    ownedCountryCodes_ = std::make_unique<TStringList>();
    ownedCountryNames_ = std::make_unique<TStringList>();
    countryCodes = ownedCountryCodes_.get();
    countryNames = ownedCountryNames_.get();
    for (const UnicodeString& code : builtinCountryCodes()) countryCodes->Add(code);
    for (const UnicodeString& name : builtinCountryNames()) countryNames->Add(name);
    lcidToCode = builtinLcidToCode();
    langReplacement = builtinLangReplacement();
}

// The id must match exactly: 0x0407 gives "de". An unknown id keeps a code that is already set and
// falls back to "gb" only when there is none.
void TLanguage::mapOSLang2TLanguage(unsigned long lcid)
{
    osLanguageId = static_cast<int>(lcid);
    auto found = lcidToCode.find(static_cast<int>(lcid));
    if (found != lcidToCode.end())
        currentLanguage = found->second;
    else if (currentLanguage.IsEmpty())
        currentLanguage = _D("gb");
}

// For example, "br" gives "pt", "pt" gives "gb", and a code without an entry gives "gb" too.
UnicodeString TLanguage::getLangReplacement(UnicodeString code)
{
    auto found = langReplacement.find(code);
    return found != langReplacement.end() ? found->second : UnicodeString(_D("gb"));
}

void TLanguage::useLanguageFile(const UnicodeString& code)
{
    currentLanguage = code;
    xmlFileName = filePrefix + _D("_") + currentLanguage + _D(".xml");
    xmlFilePath = IncludeTrailingPathDelimiter(languageFolder) + xmlFileName;
}

// Returns true only when a file was parsed and passed checkFormsSection. With "at" and no file for
// it, the file for "de" is tried and currentLanguage becomes "de". After false, the previous
// document is still in use, but currentLanguage and the path name the file that failed.
bool TLanguage::changeLanguage(UnicodeString code, bool silent)
{
    useLanguageFile(code);
    if (!FileExists(xmlFilePath)) {
        // One replacement step only: a replacement without file is not replaced again.
        useLanguageFile(getLangReplacement(code));
        if (!FileExists(xmlFilePath)) {
            if (!silent) reportLoadFailure(fileErrorText(xmlFilePath, true), mtError);
            return false;
        }
    }

    // Held in a local until parsing and checking are done, so an exception leaves the old xmlDoc
    // alone. The handlers go from special to general, since Exception would otherwise catch the
    // other two first.
    Xml::IXMLDocumentPtr document;
    try {
        document = Xml::LoadXMLDocument(xmlFilePath);
        // A value that is not a number would stop the translation of a form half way, at any
        // later time: such a file is refused before anything of it is used.
        checkFormsSection(document);
    } catch (const Xml::EDOMParseError&) {
        if (!silent) reportLoadFailure(fileErrorText(xmlFilePath, false), mtError);
        return false;
    } catch (const EConvertError& error) {
        if (!silent) reportLoadFailure(fileErrorText(xmlFilePath, false) + _D("\r\n") + error.Message, mtError);
        return false;
    } catch (const Exception&) {
        if (!silent) reportLoadFailure(stringResList[idLanguageFileNotOpened] + xmlFilePath, mtInformation);
        return false;
    }
    xmlDoc = document;
    loadedLanguage = currentLanguage;

    // Synchronous: the main form's handler still sees the previous string table.
    if (mainForm && mainForm->HandleAllocated()) SendMessageW(mainForm->Handle(), WM_LANGUAGE_LOADED, 0, 0);
    createStringResMap(baseStringTable);
    return true;
}

void TLanguage::reportLoadFailure(const UnicodeString& text, TMsgDlgType type)
{
    MessageDlg(text, type, TMsgDlgButtons{mbOK}, mbOK);
    // Sent, not posted: the text lives only as long as this call.
    if (mainForm && mainForm->HandleAllocated())
        SendMessageW(mainForm->Handle(), WM_LANGUAGE_FAILED, 0, reinterpret_cast<LPARAM>(&text));
}

bool TLanguage::createLanguageMaps()
{
    availableLanguages.clear();
    languageByName.clear();

    FolderEntries files(IncludeTrailingPathDelimiter(languageFolder), filePrefix + _D("*.xml"));
    if (files.error()) {
        // An existing folder without language files is listed fine, just empty.
        return files.error() == ERROR_FILE_NOT_FOUND || files.error() == ERROR_NO_MORE_FILES;
    }
    for (const FolderEntry& file : files) {
        if (file.isFolder()) continue;
        // "x_de.xml" becomes "x_de" and then, with the underscore at position 2, "de". The cut is
        // at the first underscore, so the file prefix must not contain one itself.
        UnicodeString code = ChangeFileExt(file.name, UnicodeString());
        int underscore = code.Pos(_D("_"));
        if (underscore > 0) code = code.SubString(underscore + 1, code.Length() - underscore);
        int index = findInStringList(countryCodes, code);
        if (index < 0) continue;
        UnicodeString name = countryNames->Strings(index);
        availableLanguages[code] = name;
        languageByName[name] = code;
    }
    return true;
}

void TLanguage::setLanguageFromIni(UnicodeString iniFile)
{
    if (FileExists(iniFile)) {
        TReadStringListFromIniFile ini(iniFile, iniSection, false);
        UnicodeString value = ini.readString(iniKey, currentLanguage);
        // Reduces the value to a lower-case code of two letters: " DE-at" becomes "de".
        currentLanguage = value.Trim().SubString(1, 2).LowerCase();
    }
    if (!changeLanguage(currentLanguage, false)) keepALanguageThatWorks();
    setMenuLanguageItemImage();
}

void TLanguage::keepALanguageThatWorks()
{
    if (xmlDoc) {
        // The file in use stays, and the current code says which one it is.
        currentLanguage = loadedLanguage;
        return;
    }
    // Nothing usable loaded yet: English, when the failed file was not English already.
    const UnicodeString failed = currentLanguage;
    // This try is silent because the first failure has been reported already. If it fails too, the
    // code goes back to the one tried before.
    if (failed != _D("gb") && !changeLanguage(_D("gb"), true)) currentLanguage = failed;
}

void TLanguage::setAllFormsNewLanguage()
{
    translateAllForms();
    setMenuLanguageItemImage();
}

void TLanguage::translateAllForms()
{
    // A copy: a form may leave the set while it is translated.
    std::set<TForm*> forms = formsList;
    for (TForm* form : forms) setFormLanguageStrings(form);
}

void TLanguage::writeLanguageSetting()
{
    TReadStringListFromIniFile ini(iniFilePath, iniSection, false);
    ini.writeString(iniKey, currentLanguage);
}

// The result tells whether the name is in the list, not whether its file loaded: after a failed
// load the previous code is restored and written to the INI file, and true is returned.
bool TLanguage::switchToLanguageNamed(const UnicodeString& displayName)
{
    auto found = languageByName.find(displayName);
    if (found == languageByName.end()) return false;
    UnicodeString previous = currentLanguage;
    currentLanguage = found->second;
    if (changeLanguage(currentLanguage, false)) {
        translateAllForms();
        setMenuLanguageItemImage();
    } else {
        currentLanguage = previous;
    }
    writeLanguageSetting();
    return true;
}

int TLanguage::getCountryImageIndex() { return countryCodes ? countryCodes->IndexOf(currentLanguage) : -1; }

// Replaces each match, and removes it when the replacement is empty. Only the rest after a match
// is searched again, so a replacement that contains the pattern cannot cause an endless loop. That
// rest is capped at 10000 characters, so the text after a match must not be longer.
UnicodeString TLanguage::wStringRemove(UnicodeString source, UnicodeString pattern, UnicodeString replacement)
{
    const int maxRemainder = 10000;
    UnicodeString result;
    if (pattern.IsEmpty()) return source;
    for (int at = source.Pos(pattern); at > 0; at = source.Pos(pattern)) {
        result += source.SubString(1, at - 1) + replacement;
        source = source.SubString(at + pattern.Length(), maxRemainder);
    }
    return result + source;
}

// The first match wins and case counts; the doubled "sl" gives 193.
int TLanguage::findInStringList(TStringList* list, UnicodeString s)
{
    if (!list) return -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Strings(i) == s) return i;
    return -1;
}
