// The language manager TLanguage: language files, form translation, the localised
// message dialog, and the language globals (formsList, languageObj).
//
// Errors in language/: a language file that cannot be used is a result (false) and, unless
// the call is silent, a message box (through TLanguage::MessageDlg, which builds on
// classlib's showMessageBox); a geometry value that is not a number is an EConvertError.
// The functions that may show a box say so below; the others return their results.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "XMLDoc.h"
#include "language/stringRes.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

// Sent to the host's main form after a language file was loaded (both parameters 0).
constexpr UINT WM_LANGUAGE_LOADED = WM_USER + 1010;  // 2034
// Posted to the host's main form after a form was translated (both parameters 0).
constexpr UINT WM_FORM_TRANSLATED = WM_USER + 1011;  // 2035
// Sent to the host's main form after a language file could not be used and the user was
// told so: lParam points to the reported text (a const UnicodeString, valid during the call).
constexpr UINT WM_LANGUAGE_FAILED = WM_USER + 1012;  // 2036

class TCanvas;
class TImageList;
class TMainMenu;

// The menu event types of the class library, for the language menu items: owner drawing
// (sender, canvas, rectangle, owner-draw state bits) and measuring (proposed width, height).
using TLanguageMenuDrawHandler = std::function<void(TObject* sender, TCanvas* canvas, const RECT& rect, unsigned state)>;
using TLanguageMenuMeasureHandler = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;

// One per host application. Chooses the start language (system locale, then the INI
// setting), loads language files into stringResList, translates the registered forms and
// offers the language files found as the "Language" submenu of the main menu.
class TLanguage : public TComponent {
public:
    // Builds the tables, then loads the system locale's language (silently) and the INI
    // setting's (shows a message box when that fails). mainForm is required; mainMenu, imageList and
    // baseStringTable may be null.
    TLanguage(UnicodeString iniFilePath, UnicodeString languageFolder, UnicodeString filePrefix,
              UnicodeString formsNodeName, TForm* mainForm, TMainMenu* mainMenu, TImageList* imageList,
              TLanguageMenuDrawHandler onAdvancedDrawItem, TLanguageMenuMeasureHandler onMeasureItem,
              std::map<int, UnicodeString>* baseStringTable);
    // The same with the given locale id in place of the system's default locale.
    TLanguage(unsigned long systemLocaleId, UnicodeString iniFilePath, UnicodeString languageFolder,
              UnicodeString filePrefix, UnicodeString formsNodeName, TForm* mainForm, TMainMenu* mainMenu,
              TImageList* imageList, TLanguageMenuDrawHandler onAdvancedDrawItem,
              TLanguageMenuMeasureHandler onMeasureItem, std::map<int, UnicodeString>* baseStringTable);
    // Leaves formsList, languageObj and stringResList as they are.
    ~TLanguage() override;

    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    // Fills countryCodes, countryNames, lcidToCode and langReplacement from the built-in tables.
    void createCountryList();
    // osLanguageId = lcid; currentLanguage = the locale's code, else "gb" when it is empty.
    void mapOSLang2TLanguage(unsigned long lcid);
    // Loads filePrefix_<code>.xml, or the file of the code's replacement (one step only),
    // sends WM_LANGUAGE_LOADED to mainForm and refills stringResList. A file whose forms
    // section holds a geometry value that is not a number is refused like one that is not
    // well-formed. On failure the previous document and table stay, and unless `silent` a
    // message box says why and mainForm gets WM_LANGUAGE_FAILED.
    bool changeLanguage(UnicodeString code, bool silent);
    // The replacement of `code` (exact match), "gb" when the table has none.
    UnicodeString getLangReplacement(UnicodeString code);
    // Lists the language files of languageFolder into availableLanguages and
    // languageByName; only codes with a flag are taken. False when the folder cannot be listed.
    bool createLanguageMaps();
    // currentLanguage from the INI setting (when the file exists: its first two characters,
    // trimmed, lower case), then loads it (a failure shows a message box) and rebuilds the submenu. When that
    // load fails, the language of the file in use stays current (English when none is).
    void setLanguageFromIni(UnicodeString iniFile);
    // Rebuilds the "Language" submenu of the main form's menu and its images.
    void setMenuLanguageItemImage();
    // Click handler of a language menu item: loads its language (a failure shows a message
    // box), translates the forms and writes the current code to the INI file.
    void selectLanguage(TObject* Sender);
    // Translates every form of formsList again and rebuilds the submenu.
    void setAllFormsNewLanguage();
    // Index of currentLanguage in countryCodes (letter case ignored, first match), or -1.
    int getCountryImageIndex();
    // Every occurrence of `pattern` replaced; after an occurrence the rest is cut to 10,000
    // characters. An empty pattern leaves the text unchanged.
    UnicodeString wStringRemove(UnicodeString source, UnicodeString pattern, UnicodeString replacement);
    // Index of the first entry equal to `s` (letter case counts), or -1.
    int findInStringList(TStringList* list, UnicodeString s);

    // Makes stringResList a copy of *base (unless base is null or stringResList itself),
    // then adds the "Stringresource" entries of the loaded file. False without an active document.
    bool createStringResMap(std::map<int, UnicodeString>* base);

    // Registers the form in formsList, then sets its caption and its components' texts,
    // hints and geometry from the file's forms section and posts WM_FORM_TRANSLATED to
    // mainForm. False for a null form, without an active document, or when the forms
    // section has no child list. A geometry value that is not an integer raises
    // EConvertError; what was applied before stays applied. A text entry whose number is
    // not an integer shows a message box and is left out.
    bool setFormLanguageStrings(TForm* form);

    // A modal message box whose title and button captions come from stringResList
    // (ids 1010..1014, 1001..1005); "[newline]" in the message becomes CR LF.
    // Returns the modal result. Uses no member: callable before any file is loaded.
    static int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton);
    // The same with OK as the default button; `extra` is not used.
    static int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int extra);

    // The locale id last given to mapOSLang2TLanguage; 0 before.
    int osLanguageId = 0;
    // Name of the forms-section element of the language files ("Forms" in ours).
    UnicodeString formsNodeName;
    UnicodeString languageFolder;
    // Common beginning of the language files' names.
    UnicodeString filePrefix;
    // The INI file that holds the language setting (section "globalSettings", key "Language").
    UnicodeString iniFilePath;
    // The loaded language file; empty until a load succeeds.
    Xml::IXMLDocumentPtr xmlDoc;
    // The codes that have a flag, in flag-image order, and their display names. The manager
    // owns both lists (ownedCountryCodes_, ownedCountryNames_); these point at them.
    TStringList* countryCodes = nullptr;
    TStringList* countryNames = nullptr;
    // Images the host's image list held before the flags were appended; 0 without one.
    int flagImageOffset = 0;
    // The flag images; null while the program carries none. Owned by the manager
    // (ownedCountryImages_); this points at them.
    TImageList* countryImages = nullptr;
    // The host's main form; receives the notifications.
    TForm* mainForm = nullptr;
    // The host's main menu; null: no "Language" submenu.
    TMainMenu* mainMenu = nullptr;
    TLanguageMenuDrawHandler onAdvancedDrawItem;
    TLanguageMenuMeasureHandler onMeasureItem;
    // The host's base string table, or null.
    std::map<int, UnicodeString>* baseStringTable = nullptr;
    std::map<int, UnicodeString> lcidToCode;
    std::map<UnicodeString, UnicodeString> langReplacement;
    // The language file last tried: name and full path.
    UnicodeString xmlFileName;
    UnicodeString xmlFilePath;
    UnicodeString currentLanguage;
    // Code to display name and display name to code, for every language file found.
    std::map<UnicodeString, UnicodeString> availableLanguages;
    std::map<UnicodeString, UnicodeString> languageByName;

private:
    // The code of the file in xmlDoc.
    UnicodeString loadedLanguage;
    std::unique_ptr<TStringList> ownedCountryCodes_;
    std::unique_ptr<TStringList> ownedCountryNames_;
    std::unique_ptr<TImageList> ownedCountryImages_;

    // EConvertError for the first geometry value of the forms section that is not an
    // integer, exactly the values that setFormLanguageStrings converts.
    void checkFormsSection(const Xml::IXMLDocumentPtr& document) const;
    // The message box of a failed load, and WM_LANGUAGE_FAILED to mainForm.
    void reportLoadFailure(const UnicodeString& text, TMsgDlgType type);
    // After a failed load at start: the loaded file's code, or English loaded silently.
    void keepALanguageThatWorks();
    // xmlFileName and xmlFilePath for `code`, which becomes current.
    void useLanguageFile(const UnicodeString& code);
    // setFormLanguageStrings for every form of formsList, in the set's order.
    void translateAllForms();
    void writeLanguageSetting();
    // The body of selectLanguage: false when the name is not a known display name.
    bool switchToLanguageNamed(const UnicodeString& displayName);
    // The flag pictures of the program's resources into countryImages; appended to the
    // host's image list; released.
    void loadFlagImages();
    void appendFlagImages(TImageList* imageList);
    void releaseFlagImages();
};

// Every form that was handed to setFormLanguageStrings, so that a change of language can
// translate it again. A form that is destroyed takes itself out.
extern std::set<TForm*> formsList;
// The host's language manager, or null (the setup program has none).
extern TLanguage* languageObj;

// Every occurrence of "[newline]" replaced by CR LF.
UnicodeString expandNewlineMarkers(const UnicodeString& text);
