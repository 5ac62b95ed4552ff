#include "winutil/registry.h"
#include "Dialogs.h"
#include "Registry.h"
#include "SysUtils.h"
#include "WinHandle.h"
#include "winutil/stringTable.h"

#include <shellapi.h>

#include <algorithm>

namespace {

const WideChar* const browserKeyName = _D("\nHKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command\n");

// Quotes the program at the start of `browser` unless it is quoted already. The program is
// the longest leading part, ending at a blank or at the end, that names an existing file;
// when there is none the text stays as it is.
UnicodeString quoteProgram(const UnicodeString& browser)
{
    const WideStdString& text = browser.str();
    if (text.empty() || text[0] == L'"') return browser;
    for (size_t end = text.size(); end > 0;) {
        if (text[end - 1] != L' ') {
            UnicodeString candidate(text.substr(0, end));
            if (FileExists(candidate)) return _D("\"") + candidate + _D("\"") + UnicodeString(text.substr(end));
        }
        size_t blank = text.rfind(L' ', end - 1);
        if (blank == WideStdString::npos) break;
        end = blank;
    }
    return browser;
}

// One quoted argument: a double quote inside the address is percent-encoded, as an address
// writes it anyway, and backslashes before the closing quote are doubled so that they do not
// escape it.
UnicodeString quoteAddress(const UnicodeString& url)
{
    WideStdString text;
    for (WideChar c : url.str()) {
        if (c == L'"')
            text += L"%22";
        else
            text += c;
    }
    size_t trailing = text.size() - std::min(text.size(), text.find_last_not_of(L'\\') + 1);
    text.append(trailing, L'\\');
    return _D("\"") + UnicodeString(text) + _D("\"");
}

}  // namespace

int FindExecutableEx(UnicodeString extension, UnicodeString& program)
{
    program = UnicodeString();

    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t tempName[MAX_PATH] = {};
    DWORD folderLength = GetTempPathW(MAX_PATH + 1, folder);
    // Without a name of our own there is no probe, and so nothing to find.
    if (folderLength == 0 || folderLength > MAX_PATH || !GetTempFileNameW(folder, L"vfe", 0, tempName))
        return SE_ERR_FNF;
    UnicodeString tempFile(tempName);
    scope_exit removeTempFile([&] { DeleteFileW(tempFile.c_str()); });

    // CREATE_NEW: a file of that name that was there before is neither emptied nor deleted.
    UnicodeString probe = tempFile + extension;
    bool created = static_cast<bool>(unique_hfile(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                              FILE_ATTRIBUTE_NORMAL, nullptr)));
    scope_exit removeProbe([&] {
        if (created) DeleteFileW(probe.c_str());
    });

    wchar_t result[MAX_PATH] = {};
    HINSTANCE code = FindExecutableW(probe.c_str(), L"", result);
    program = UnicodeString(result);
    return static_cast<int>(reinterpret_cast<INT_PTR>(code));
}

UnicodeString readRegistryValue(HKEY root, UnicodeString keyPath)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(root);
    if (!reg.OpenKey(keyPath, false)) return UnicodeString();
    return reg.ReadString(UnicodeString());
}

UnicodeString getDefaultBrowserPath(const TBrowserLookup& lookup)
{
    UnicodeString path;
    lookup.findExecutable(_D(".HTML"), path);
    if (!path.IsEmpty()) return path;

    TRegistry reg(KEY_READ);
    reg.SetRootKey(lookup.root);
    if (reg.OpenKey(lookup.commandKey, false)) return reg.ReadString(UnicodeString());
    MessageDlg(stringResList[idBrowserPathMissing] + browserKeyName, mtError, TMsgDlgButtons{mbOK}, 0);
    return UnicodeString();
}

UnicodeString getDefaultBrowserPath() { return getDefaultBrowserPath(TBrowserLookup()); }

AnsiString browserCommandLine(const UnicodeString& browser, const UnicodeString& url)
{
    return AnsiString(quoteProgram(browser)) + AnsiString(" ") + AnsiString(quoteAddress(url));
}

UnicodeString noBrowserText() { return _D("unable to open registry key") + UnicodeString(browserKeyName); }

bool openInBrowser(UnicodeString url, const TBrowserLookup& lookup,
                   const std::function<void(const AnsiString& commandLine)>& launch, const UnicodeString& noBrowser)
{
    UnicodeString browser = getDefaultBrowserPath(lookup);
    if (AnsiString(browser).IsEmpty()) {
        MessageDlg(noBrowser, mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    launch(browserCommandLine(browser, url));
    return true;
}

bool openInBrowser(UnicodeString url, const UnicodeString& noBrowser)
{
    // WinExec's result is not examined: true means the command was issued.
    return openInBrowser(
        url, TBrowserLookup(), [](const AnsiString& commandLine) { WinExec(commandLine.c_str(), SW_SHOW); }, noBrowser);
}
