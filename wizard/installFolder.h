// The typed installation folder, checked and expanded before the installation creates anything.
#pragma once

#include "UString.h"

// What the check made of a typed folder.
struct InstallFolderCheck {
    // 0 when the folder is accepted, else the string id of the reason it is refused.
    int refusalId = 0;
    // The accepted folder as a full path ending in a separator, and the program folder below
    // it (folder + compID + "\" + progID + "\"); both empty when refused.
    UnicodeString folder;
    UnicodeString programFolder;
};

// The longest path that the installation may write: the file and INI APIs take no more
// (MAX_PATH less the terminating NUL).
constexpr int longestInstalledPath = 259;

// Accepts only a full local path ("X:\..." or "X:/..."), expanded by the system
// (".." and "." resolved, "/" turned into "\"). Refuses: an empty text (idFolderEmpty); a relative,
// rooted ("\x") or drive-relative ("C:", "C:x") text (idFolderNotFull); a network or device path
// ("\\server\share", "\\?\...", "\\.\...", a text that the system expands to a device such
// as "C:\x\CON", or a colon after the drive's, which names a file's stream: idFolderNetworkOrDevice); a folder below which some file of the
// installation would be longer than longestInstalledPath (idFolderTooLong).
InstallFolderCheck checkInstallFolder(const UnicodeString& typed);

// The message for a refused folder: the reason, then the folder as typed.
UnicodeString installFolderRefusalText(const InstallFolderCheck& check, const UnicodeString& typed);

// The longest file name that the installation writes into the program folder (payload files,
// their ".zip" temporaries and moved-aside copies, the two INI files).
int longestProgramFileName();
