// The names by which the language files address the application's main form and the
// components of it that they translate; the form and the tests of the files share them.
#pragma once

namespace mainFormNames {

constexpr const wchar_t* form = L"MainForm";

constexpr const wchar_t* lblProduct = L"lblProduct";
constexpr const wchar_t* lblVersionCaption = L"lblVersionCaption";
constexpr const wchar_t* lblFolderCaption = L"lblFolderCaption";
constexpr const wchar_t* btnClose = L"btnClose";

// A component that a language file translates, with the type keyword its element carries.
struct Translated {
    const wchar_t* name;
    const wchar_t* type;
};

// Every translated component once. The version and folder values are not translated:
// they are filled in at run time.
constexpr Translated translated[] = {
    {lblProduct, L"TLabel"},
    {lblVersionCaption, L"TLabel"},
    {lblFolderCaption, L"TLabel"},
    {btnClose, L"TButton"},
};

}  // namespace mainFormNames
