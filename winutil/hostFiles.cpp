/*
 * Defines the two shared path strings, empty until something assigns them.
 */
#include "winutil/hostFiles.h"

UnicodeString ErrLogFileName;
UnicodeString cfgfile;
