// The plan of one installation run: every folder, file and link it makes, decided from the
// scope, the options and the system's folders before anything is written.
#pragma once

#include "UString.h"
#include "payload/payloadTable.h"
#include "winutil/installedProgramEntry.h"
#include "winutil/shortcut.h"

// The system's folders of one scope (all users or the current user), as the folder helpers
// give them (ending in a separator).
struct ScopeFolders {
    UnicodeString documents;  // the data folder goes below it
    UnicodeString programs;   // the start menu's programs
    int desktopId = 0;        // the desktop's CSIDL, where the desktop link goes
    UnicodeString desktop;
};

// What the user chose on the second page.
struct InstallOptions {
    bool allUsers = false;  // checked and allowed by the privilege level
    bool desktopIcon = false;
    bool startMenu = false;
};

struct InstallPlan {
    InstallOptions options;
    UnicodeString programFolder;    // the checked program folder, ending in a separator
    UnicodeString dataFolder;       // ending in a separator
    UnicodeString startMenuFolder;  // without a trailing separator; made whatever the options
    UnicodeString desktopLink;      // the desktop link's path, whether or not it is made
    UnicodeString preferenceFile;   // "vantrelDL.ini" and its two lines
    UnicodeString preferenceLines[2];
    // The links: the program's on the desktop (in the folder desktopId names) and in the
    // start menu, the uninstaller's in the start menu. The uninstaller's keeps the program
    // link's description and hot key.
    TShortcutCfg desktopProgramLink;
    TShortcutCfg startMenuProgramLink;
    TShortcutCfg uninstallLink;
    int desktopId = 0;
    // The uninstall description ("unInstall.ini") and its start-menu value: the start-menu
    // folder with a separator when its links are made, else a lone separator.
    UnicodeString uninstallFile;
    UnicodeString uninstallStartMenuPath;
    // The paths of the start menu's two links.
    UnicodeString startMenuProgramLinkPath;
    UnicodeString uninstallLinkPath;

    // The payload the run installs, in its order.
    const PayloadFile* payload = payloadFiles;
    int payloadCount = payloadFileCount;
    // The program itself (not a test) enters the installation in the system's list of
    // installed programs, in the scope of the options.
    bool registerEntry = false;
    EntryScope entryScope() const { return options.allUsers ? EntryScope::AllUsers : EntryScope::CurrentUser; }
};

// The plan for `programFolder` (as checkInstallFolder accepted it).
InstallPlan planInstallation(const InstallOptions& options, const ScopeFolders& folders,
                             const UnicodeString& programFolder);

// The system's folders of the scope: asks the folder helpers.
ScopeFolders scopeFolders(bool allUsers);
