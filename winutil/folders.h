// Folder, path and disk helpers. Every folder returned ends in a backslash.
#pragma once

#include "UString.h"

// The shell folder of a CSIDL value; a lone backslash when the shell has none.
UnicodeString getSystemPath(int csidl);
// The program files folder (CSIDL_PROGRAM_FILES).
UnicodeString getProgramPath();
