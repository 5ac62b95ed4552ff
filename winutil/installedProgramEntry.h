// The program's entry in the system's list of installed programs
// (Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL): written after a
// successful installation, read for upgrades, removed by the uninstaller.
#pragma once

#include "UString.h"

#include <windows.h>

// For all users the entry lives under the machine's key (its 64-bit view), for the
// current user under the user's key.
enum class EntryScope { AllUsers, CurrentUser };

struct InstalledProgramEntry {
    UnicodeString displayName;
    UnicodeString displayVersion;
    UnicodeString publisher;
    UnicodeString installLocation;  // the program folder, ending in a backslash
    UnicodeString displayIcon;      // the program
    UnicodeString uninstallString;  // the uninstaller's quoted path
    UnicodeString quietUninstallString;  // the same with /S
    UnicodeString helpLink;         // the support address
    UnicodeString urlInfoAbout;     // the web address
    UnicodeString installDate;      // YYYYMMDD
    DWORD estimatedSizeKB = 0;
};

// The key's path below the root.
extern const wchar_t* const installedProgramKey;

// Today's date as the entry keeps it (YYYYMMDD).
UnicodeString installDateToday();

// Writes every value; false (with the system's error code kept) when the key cannot be
// created or a value cannot be written.
bool writeInstalledProgramEntry(EntryScope scope, const InstalledProgramEntry& entry);

// The InstallLocation of an existing entry; the empty string when there is none.
UnicodeString readInstallLocation(EntryScope scope);

// A string value of the entry; the empty string when there is none.
UnicodeString readEntryValue(EntryScope scope, const wchar_t* name);

// Removes the entry when it names `programFolder` (compared without letter case, with
// or without a trailing backslash). Returns true when no entry is left for that folder:
// removed, or there was none. False when the entry names another folder (left alone) or
// could not be removed.
bool removeInstalledProgramEntry(EntryScope scope, const UnicodeString& programFolder);

// The sizes of the files below `folder`, in KB rounded up.
DWORD folderSizeKB(const UnicodeString& folder);
