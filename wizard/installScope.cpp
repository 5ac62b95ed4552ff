// Whether a program folder belongs to an installation of the other scope.
#include "wizard/installScope.h"
#include "wizard/mainDlg.h"
#include "language/stringRes.h"
#include "winutil/folders.h"
#include "winutil/installedProgramEntry.h"

#include "IniFiles.h"
#include "SysUtils.h"

namespace {

bool samePlace(const UnicodeString& a, const UnicodeString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && SameText(IncludeTrailingPathDelimiter(ExpandFileName(a)),
                                                    IncludeTrailingPathDelimiter(ExpandFileName(b)));
}

// The description's data folder is that scope's: its documents folder + the product's folders.
bool describedAs(const UnicodeString& programFolder, bool allUsers)
{
    const UnicodeString description = IncludeTrailingPathDelimiter(programFolder) + _D("unInstall.ini");
    if (!FileExists(description)) return false;
    TIniFile ini(description);
    const UnicodeString documents = ini.ReadString(_D("defaults"), _D("documentsPath"), UnicodeString());
    const UnicodeString scopeDocuments = allUsers ? getAllUserDocumentsPath() : getLocalUserDocumentsPath();
    return samePlace(documents, scopeDocuments + compID + _D("\\") + progID + _D("\\"));
}

bool ownedBy(const UnicodeString& programFolder, bool allUsers)
{
    return samePlace(readInstallLocation(allUsers ? EntryScope::AllUsers : EntryScope::CurrentUser), programFolder) ||
           describedAs(programFolder, allUsers);
}

}  // namespace

int scopeConflictId(const UnicodeString& programFolder, bool allUsers)
{
    if (!DirectoryExists(programFolder)) return 0;
    // One's own documents folder can be the shared one only where the system has no
    // separate profiles; the two scopes cannot be told apart there.
    if (samePlace(getAllUserDocumentsPath(), getLocalUserDocumentsPath())) return 0;
    if (allUsers) return ownedBy(programFolder, false) && !ownedBy(programFolder, true) ? idFolderOwnedByOneUser : 0;
    return ownedBy(programFolder, true) && !ownedBy(programFolder, false) ? idFolderOwnedByAllUsers : 0;
}
