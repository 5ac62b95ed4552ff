// Elevation query, the relaunch through the shell's elevation prompt, the user name,
// account lookup and impersonation of the desktop shell's user.
#pragma once

#include "UString.h"

#include <windows.h>

#include <string>

// Writes the token's elevation type and whether the user is (or could become) an
// administrator; returns non-zero when the answer is valid.
int GetProcessElevation(TOKEN_ELEVATION_TYPE* pElevationType, int* pIsAdmin);

// Starts `exe` (empty: this program) through the "runas" verb with the five words
// (empty: "second", "paramStr", "version", "user", "environ") joined by blanks.
bool runElevated(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
                 UnicodeString a4, UnicodeString a5);
// Starts this program through the "runas" verb with `parameters` as they stand and waits
// for it: true with its exit code once it ended, false when it could not be started.
bool runElevatedAndWait(const UnicodeString& parameters, DWORD& exitCode);
// The same start with the file's default verb: no elevation is asked for.
bool runAsUser(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
               UnicodeString a4, UnicodeString a5);

// The user name in the ANSI code page; empty when unknown. An overload beside the
// system's GetUserNameW(LPWSTR, LPDWORD), which stays usable.
std::string GetUserNameW();

// The security identifier of `accountName` on `systemName` (null: the local system), in a
// LocalAlloc buffer that the caller frees with LocalFree; null when the account is unknown.
PSID SpcLookupName(const wchar_t* systemName, const wchar_t* accountName);

// Makes the calling thread impersonate the user of the first desktop shell
// ("explorer.exe") whose token can be used. Always true: a caller that needs to know
// checks the thread's token. Nothing reverts the impersonation (RevertToSelf does).
bool ImpersonateUser();
