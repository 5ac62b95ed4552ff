// The typed installation folder, checked and expanded before the installation creates anything.
#include "wizard/installFolder.h"
#include "wizard/installJournal.h"
#include "wizard/mainDlg.h"
#include "language/stringRes.h"
#include "payload/payloadTable.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\" or "X:/" at the start: the only form that names one folder whatever the current
// drive and folder are.
bool startsWithDriveRoot(const WideStdString& text)
{
    return text.size() >= 3 && isDriveLetter(text[0]) && text[1] == L':' && isSeparator(text[2]);
}

InstallFolderCheck refused(int id)
{
    InstallFolderCheck check;
    check.refusalId = id;
    return check;
}

// The system's full path of an absolute text; empty when it cannot make one.
WideStdString fullPathOf(const WideStdString& text)
{
    DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return WideStdString();
    WideStdString full(needed, L'\0');
    DWORD length = GetFullPathNameW(text.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) return WideStdString();
    full.resize(length);
    return full;
}

}  // namespace

int longestProgramFileName()
{
    // Payload files and the preference file get a ".zip" temporary or a moved-aside copy.
    const int suffix = std::max(4, static_cast<int>(std::wcslen(movedAsideSuffix)));
    int longest = std::max(UnicodeString(_D("unInstall.ini")).Length(), (progID + _D(".ini")).Length() + suffix);
    for (int i = 0; i < payloadFileCount; ++i)
        longest = std::max(longest, UnicodeString(payloadFiles[i].fileName).Length() + suffix);
    return longest;
}

InstallFolderCheck checkInstallFolder(const UnicodeString& typed)
{
    const WideStdString& text = typed.str();
    if (text.empty()) return refused(idFolderEmpty);
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) return refused(idFolderNetworkOrDevice);
    if (!startsWithDriveRoot(text)) return refused(idFolderNotFull);
    // A colon after the drive's names a stream of a file ("C:\x:stream"), never a folder.
    if (text.find(L':', 2) != WideStdString::npos) return refused(idFolderNetworkOrDevice);

    WideStdString full = fullPathOf(text);
    // ".." cannot climb above the drive's root, so an expanded path still starts there;
    // anything else is a text the system reads differently than it looks: a device name
    // such as CON or NUL.TXT anywhere in it turns it into a device path ("\\.\CON").
    if (!startsWithDriveRoot(full))
        return refused(full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1]) ? idFolderNetworkOrDevice : idFolderNotFull);

    InstallFolderCheck check;
    check.folder = IncludeTrailingPathDelimiter(UnicodeString(std::move(full)));
    check.programFolder = check.folder + compID + _D("\\") + progID + _D("\\");
    if (check.programFolder.Length() + longestProgramFileName() > longestInstalledPath) return refused(idFolderTooLong);
    return check;
}

UnicodeString installFolderRefusalText(const InstallFolderCheck& check, const UnicodeString& typed)
{
    if (check.refusalId == idFolderEmpty) return stringResList[idFolderEmpty];
    return stringResList[check.refusalId] + typed;
}
