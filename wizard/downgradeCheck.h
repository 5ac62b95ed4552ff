// An older setup over a newer installation: the installed-programs entry's DisplayVersion
// against this setup's own version, so that no deployment rolls an installation back unasked.
#pragma once

#include "UString.h"

#include <array>

using VersionNumbers = std::array<unsigned, 4>;

// "major.minor.patch.build": one to four numbers, the missing ones 0, blanks around the text
// allowed. False for anything else (empty, letters, a fifth number, a number too large).
bool parseVersionNumbers(const UnicodeString& text, VersionNumbers& numbers);

// How an installed version stands against this setup's.
enum class InstalledVersion {
    none,        // no version to compare (no entry, or one that is not four numbers): install as now
    older,       // an upgrade
    same,        // a repair
    newer,       // a downgrade: asked in the wizard, refused in a silent run without /ALLOWDOWNGRADE
};
InstalledVersion compareInstalledVersion(const UnicodeString& installed, const UnicodeString& own);

// This setup's own version (the one it writes into the entry).
UnicodeString ownVersionText();

// The DisplayVersion of the entry that a run for all users (or for the current user) replaces,
// when it is newer than this setup's; empty otherwise.
UnicodeString newerInstalledVersion(bool allUsers);

// The wizard's question before it replaces a newer installation, "no" the default button:
// true when the user answered "yes".
bool askReplaceNewerVersion(const UnicodeString& installedVersion);
