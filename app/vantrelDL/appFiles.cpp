/*
 * Builds the application's paths by joining strings: an ini file beside the program picks the
 * shared or the user's documents folder, and the settings and log names go below it.
 */
#include "app/vantrelDL/appFiles.h"

#include "IniFiles.h"
#include "SysUtils.h"
#include "product/names.h"
#include "winutil/folders.h"

namespace appFiles {

const wchar_t* const companyFolder = product::companyName;
const wchar_t* const programFolderName = product::programName;

bool installedForAllUsers(const UnicodeString& preferenceFile)
{
    // A missing file and an exception while reading both give false, so dataFolder then falls back
    // to the user's own documents.
    if (!FileExists(preferenceFile)) return false;
    try {
        TIniFile preferences(preferenceFile);
        return preferences.ReadInteger(_D("PREFERENCES"), _D("ALLUSERS"), 0) == 1;
    } catch (const Exception&) {
        return false;
    }
}

UnicodeString dataFolder(const UnicodeString& programFolder)
{
    UnicodeString preferences = IncludeTrailingPathDelimiter(programFolder) + programFolderName + _D(".ini");
    UnicodeString documents =
        installedForAllUsers(preferences) ? getAllUserDocumentsPath() : getLocalUserDocumentsPath();
    // "D:\Docs" and "D:\Docs\" give the same result, since the delimiter is added only where it is
    // absent.
    return IncludeTrailingPathDelimiter(documents) + companyFolder + _D("\\") + programFolderName + _D("\\");
}

UnicodeString settingsFile(const UnicodeString& dataFolder)
{
    return IncludeTrailingPathDelimiter(dataFolder) + programFolderName + _D("Settings.ini");
}

UnicodeString logFile(const UnicodeString& dataFolder)
{
    return IncludeTrailingPathDelimiter(dataFolder) + programFolderName + _D(".log");
}

}  // namespace appFiles
