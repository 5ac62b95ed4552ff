// Files of the host program that the library's dialogs work on. The host sets them at
// start-up; both stay empty in the setup program.
#pragma once

#include "UString.h"

// The host's error log: what the log viewer saves, clears, filters and opens.
extern UnicodeString ErrLogFileName;
// The host's settings INI file, where dialogs keep their window geometry.
extern UnicodeString cfgfile;
