// Elevation query and the relaunch through the shell's elevation prompt.
#pragma once

#include "UString.h"

#include <windows.h>

// Writes the token's elevation type and whether the user is (or could become) an
// administrator; returns non-zero when the answer is valid.
int GetProcessElevation(TOKEN_ELEVATION_TYPE* pElevationType, int* pIsAdmin);

// Starts `exe` (empty: this program) through the "runas" verb with the five words
// (empty: "second", "paramStr", "version", "user", "environ") joined by blanks.
bool runElevated(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
                 UnicodeString a4, UnicodeString a5);
// The same start with the file's default verb: no elevation is asked for.
bool runAsUser(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
               UnicodeString a4, UnicodeString a5);
