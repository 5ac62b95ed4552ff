#include "Themes.h"
#include "Dialogs.h"

#include <windows.h>

namespace {
UnicodeString activeStyle = _D("Windows");

// Resource names are upper case without blanks.
UnicodeString resourceName(const UnicodeString& styleName)
{
    UnicodeString out;
    for (WideChar c : styleName.UpperCase().str())
        if (c != L' ') out += c;
    return out;
}
}  // namespace

bool TStyleManager::TrySetStyle(const UnicodeString& name, bool showErrorDialog)
{
    if (SameText(name, activeStyle)) return true;
    HRSRC found = FindResourceW(GetModuleHandleW(nullptr), resourceName(name).c_str(), L"VCLSTYLE");
    if (!found) return false;
    // Our styles keep the themed look of the common controls; the resource names it.
    if (SizeofResource(GetModuleHandleW(nullptr), found) == 0) {
        if (showErrorDialog) MessageDlg(_D("The style \"") + name + _D("\" is damaged."), mtError, {mbOK}, 0);
        return false;
    }
    activeStyle = name;
    return true;
}

UnicodeString TStyleManager::ActiveStyleName() { return activeStyle; }
