// Whether a program folder belongs to an installation of the other scope (all users or
// the current user), which a run of this scope must not replace.
#pragma once

#include "UString.h"

// The rule: an installation's folder keeps its scope. A run for the current user into the
// folder of an all-users installation (or the reverse) would leave that installation's
// links, shared data folder and installed-programs entry behind, pointing at files the new
// run replaced and its uninstaller would remove; such a run is refused before anything is
// written. The owner shows in the other scope's installed-programs entry, or in the
// "unInstall.ini" in the folder (its data folder lies in that scope's documents).
// Returns the string id of the refusal (followed by the program folder), or 0.
int scopeConflictId(const UnicodeString& programFolder, bool allUsers);
