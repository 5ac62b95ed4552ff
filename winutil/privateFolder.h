// A private folder for a per-user installation outside the user's profile: a folder made
// below a drive's root inherits rights that let every authenticated user change the files
// in it, so the highest level that such an installation makes gets a protected access list
// of its own: the user, SYSTEM and the Administrators with full control, nothing inherited.
#pragma once

#include "UString.h"

#include <windows.h>

// The access list as SDDL text for the user with the string SID `userSid`.
UnicodeString privateFolderSddl(const UnicodeString& userSid);

// The string SID of this process's user; empty when it cannot be told.
UnicodeString currentUserSid();

// True when a per-user installation's folder level `folder` needs the private list: it lies
// outside the user's profile (`profile`, the user's own rights apply there).
bool needsPrivateFolder(const UnicodeString& folder, const UnicodeString& profile);

// The user's profile folder (USERPROFILE); empty when unknown.
UnicodeString userProfileFolder();

// Makes one folder level; with `makePrivate` it gets privateFolderSddl(currentUserSid()).
// False (with the system's error code) when it could not be made.
bool createFolderLevel(const UnicodeString& path, bool makePrivate);

// How folders are made: CreateDirectoryW unless a test put a recorder in place (Wine keeps
// no descriptor that a program sets, so a test checks the one passed). Returns the previous.
using FolderCreator = BOOL(WINAPI*)(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
FolderCreator setFolderCreator(FolderCreator creator);
