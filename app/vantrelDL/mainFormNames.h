// The names by which the language files address the application's forms and their
// components; the forms and the tests of the files share them.
#pragma once

namespace mainFormNames {

constexpr const wchar_t* form = L"MainForm";

constexpr const wchar_t* lblProduct = L"lblProduct";
constexpr const wchar_t* lblVersionCaption = L"lblVersionCaption";
constexpr const wchar_t* lblFolderCaption = L"lblFolderCaption";
constexpr const wchar_t* lblDataFolderCaption = L"lblDataFolderCaption";
constexpr const wchar_t* btnShowLog = L"btnShowLog";
constexpr const wchar_t* btnClose = L"btnClose";
constexpr const wchar_t* mnuFile = L"mnuFile";
constexpr const wchar_t* mnuShowLog = L"mnuShowLog";
constexpr const wchar_t* mnuExit = L"mnuExit";
// The language manager fills the item of this name with the language files it finds.
constexpr const wchar_t* mnuLanguage = L"Language";
constexpr const wchar_t* mnuHelp = L"mnuHelp";
constexpr const wchar_t* mnuAbout = L"mnuAbout";
constexpr const wchar_t* StatusBar1 = L"StatusBar1";

// A component that a language file translates, with the type keyword its element carries.
struct Translated {
    const wchar_t* name;
    const wchar_t* type;
};

// Every translated component once. The version and folder values are not translated:
// they are filled in at run time.
constexpr Translated translated[] = {
    {lblProduct, L"TLabel"},    {lblVersionCaption, L"TLabel"}, {lblFolderCaption, L"TLabel"},
    {lblDataFolderCaption, L"TLabel"}, {btnShowLog, L"TButton"}, {btnClose, L"TButton"},
    {mnuFile, L"TMenuItem"},    {mnuShowLog, L"TMenuItem"},     {mnuExit, L"TMenuItem"},
    {mnuLanguage, L"TMenuItem"}, {mnuHelp, L"TMenuItem"},       {mnuAbout, L"TMenuItem"},
    // Panel 1 only: panel 0 shows the language's name.
    {StatusBar1, L"TStatusBar"},
};

}  // namespace mainFormNames

namespace aboutFormNames {

constexpr const wchar_t* form = L"AboutForm";
constexpr const wchar_t* lblProduct = L"lblProduct";
constexpr const wchar_t* lblDescription = L"lblDescription";
constexpr const wchar_t* btnOK = L"btnOK";

}  // namespace aboutFormNames
