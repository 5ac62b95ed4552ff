// Where the log of a run without windows (the setup's and the uninstaller's /LOG=) may be
// written: never a file that an installation writes or removes, never a file that is not a
// log, and only a file that opens for appending.
#pragma once

#include "UString.h"

#include <cstddef>

enum class LogRefusal {
    none,            // the file may be the log (a missing one is made, empty)
    inInstallation,  // in or below a folder named compID\progID, or the desktop link
    notWritable,     // cannot be opened for appending: a folder, a missing folder, a device, a link
    notALog,         // an existing file that is a document, a program or not text
};

// Why `fullName` (a full path) may not be the log. A file in or below a folder named
// companyName\programName (an installation's program, data and start-menu folders) or the
// desktop link is refused, also when reached through another name of the file or of a
// folder above it (a short name, a link, a junction).
LogRefusal logFileRefusalOf(const UnicodeString& fullName);

// True when the first `count` bytes of an existing file begin as a log can: empty, or text
// in UTF-8 (with or without its mark), UTF-16LE (with its mark) or the ANSI code page, and
// not with the signature of a document, an archive or a program. A character cut off at
// the end of the bytes does not count against them.
bool beginsLikeALog(const unsigned char* bytes, std::size_t count);
