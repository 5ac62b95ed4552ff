// The setup program's user-interface texts, looked up by number.
#pragma once

#include "winutil/stringTable.h"

// stringResList (winutil/stringTable.h) holds them: id 0 is the licence agreement, ids 1..32
// the wizard's texts, 40..58 the checks and undo of the installation, 1001..1005 the
// message-box buttons and 1010..1014 the message-box captions.

// Fills stringResList for the system's default locale.
void createStringRes();

// Fills stringResList for the given locale id: German for 0x0407 (German - Germany),
// English for every other locale. The previous content is replaced, not merged.
void createStringResFor(unsigned long localeId);

// Texts added to the safety range after its first ids, by name (the numbers may move when
// branches meet; the code uses only these names).
constexpr int idInstallFailedFileInUse = 51;   // the closing message: a file in use by another program
constexpr int idInstallFailedDiskFull = 52;    // the closing message: not enough space on the disk
constexpr int idDiskFullTail = 53;             // ends a memo line of a file that did not fit
constexpr int idFileInUseTail = 54;            // ends a memo line of a file another program holds
constexpr int idFolderOwnedByAllUsers = 55;    // + program folder: a current-user run into an all-users installation
constexpr int idFolderOwnedByOneUser = 56;     // + program folder: an all-users run into a current-user installation
constexpr int idFileInTheWay = 57;             // memo line + path: a file the setup did not make is in the way
constexpr int idInstallFailedInTheWay = 58;    // the closing message: something in the program folder is in the way
