// Where the installed application keeps its files: the data folder that the setup made
// (shared or the user's own, by the preference file beside the program), the settings
// file and the log in it.
#pragma once

#include "UString.h"

namespace appFiles {

// The company and program folder names below the documents folder, as the setup makes them.
extern const wchar_t* const companyFolder;
extern const wchar_t* const programFolderName;

// True when the preference file says the program was installed for all users
// ("[PREFERENCES]" "ALLUSERS=1"); false for "0", any other value, or no readable file.
bool installedForAllUsers(const UnicodeString& preferenceFile);

// The data folder for the program in `programFolder` (ends in "\").
UnicodeString dataFolder(const UnicodeString& programFolder);

// The files in the data folder.
UnicodeString settingsFile(const UnicodeString& dataFolder);
UnicodeString logFile(const UnicodeString& dataFolder);

}  // namespace appFiles
