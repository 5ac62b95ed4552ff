// Folder, path and disk helpers. Every folder returned ends in a backslash.
//
// Errors in winutil/: its helpers return results (an empty string, false, -1), as each
// declaration says. The few that the library's interface makes show a message box of their
// own say so in their declaration (getModulePath, the INI writer's, the browser lookup,
// the running-copy check); no other helper opens one.
#pragma once

#include "UString.h"

// The shell folder of a CSIDL value; a lone backslash when the shell has none.
UnicodeString getSystemPath(int csidl);
// The program files folder (CSIDL_PROGRAM_FILES).
UnicodeString getProgramPath();
// The current user's documents folder (CSIDL_PERSONAL).
UnicodeString getLocalUserDocumentsPath();
// The documents folder shared by all users (CSIDL_COMMON_DOCUMENTS).
UnicodeString getAllUserDocumentsPath();
// The temporary folder; a lone backslash when the system cannot say.
UnicodeString getTempPathName();

// The folder of the module (program or DLL) that holds this library. Shows a message box
// and returns the empty string when the system cannot say.
UnicodeString getModulePath();
// The folder of the module that holds `address`; the same error handling as getModulePath
// (a message box).
UnicodeString getModulePathOf(const void* address);

// Free megabytes (of 1,048,576 bytes) on the disk that holds `directory`, counting all free
// bytes of the disk, not only those a quota leaves to the caller; -1.0 when unknown. A
// directory that does not exist yet is answered for its nearest existing parent.
double getFreeDiskSpace(const wchar_t* directory);
// A count of bytes in megabytes of 1,048,576 bytes, with fractions.
double bytesToMegabytes(unsigned long long bytes);

// The first character that must not appear in a whole path (`isPath`) or a bare file name,
// as a one-character text; the empty string when the text is acceptable. Characters are
// checked in a fixed order (colon rules, then / * ? " < > |), so the order decides which
// one is reported.
UnicodeString verifyFileName(UnicodeString text, bool isPath);

// True when the current process may open `folder` with `accessMask` (generic rights are
// mapped to the file rights); false on every failure.
bool getFolderPrivs(UnicodeString folder, unsigned long accessMask);
