// What the uninstaller removes: the uninstall description checked against the places the
// setup installs to, turned into a list of files, links and folders, and carried out.
#pragma once

#include "UString.h"

#include <vector>

// The four keys of "unInstall.ini", section "defaults".
struct UninstallDescription {
    UnicodeString documentsPath;
    UnicodeString programPath;
    UnicodeString startMenuPath;  // a lone backslash when no start-menu item was made
    UnicodeString desktopIcon;
};

// Where a correct installation puts things; each folder ends in a backslash.
struct InstallPlaces {
    std::vector<UnicodeString> documentsFolders;  // the user's and the shared documents
    std::vector<UnicodeString> programsMenus;     // the user's and the shared start-menu programs
    std::vector<UnicodeString> desktopFolders;    // the user's and the shared desktop
    // The places of this machine's shell folders.
    static InstallPlaces ofThisMachine();
};

struct UninstallPlan {
    UnicodeString programFolder;
    std::vector<UnicodeString> files;  // installed files, the uninstaller itself not among them
    struct Link {
        UnicodeString path;
        UnicodeString target;  // removed only while it still starts this program
    };
    std::vector<Link> links;
    std::vector<UnicodeString> folders;  // removed when empty, in this order
    UnicodeString uninstaller;           // removed last, after the uninstaller has ended
};

// Checks the description against the places and against the uninstaller's own folder (the
// program folder); false with `problem` naming the key and value that point elsewhere.
bool planUninstall(const UninstallDescription& description, const UnicodeString& ownFolder,
                   const InstallPlaces& places, UninstallPlan& plan, UnicodeString& problem);

struct UninstallResult {
    std::vector<UnicodeString> notRemoved;  // files and links that stayed against our wish
    std::vector<UnicodeString> kept;        // folders that hold something the setup did not install
};

// Removes the plan's files, links and empty folders (not the uninstaller itself).
UninstallResult carryOut(const UninstallPlan& plan);

// The same path in one spelling: full, without "." or "..", with a trailing backslash.
UnicodeString normalFolder(const UnicodeString& path);
