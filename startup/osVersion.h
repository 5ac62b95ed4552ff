// m_osVersion: which Windows release the program runs on, as a code and a fixed text.
#pragma once

#include "UString.h"

namespace m_osVersion {

enum osVersion : int {
    osUnknown = 0,
    osWin95Pre = 1, osWin95 = 2, osWin95SP1 = 3, osWin95R2 = 4,
    osWin98 = 5, osWin98SP1 = 6, osWin98SE = 7, osWinME = 8,
    osWin9xLatest = 99,
    osWinNTFirst = 101, osWinNT351 = 102, osWinNT4 = 103, osWin2000 = 104, osWinXP = 105,
    osWin2003 = 106, osWinVista = 107,
    osWinNTLatest = 199,
    osWinCEFirst = 201, osWinCE = 202, osWinCELatest = 299,
    osWin7 = 401, osWin7_64 = 402,
    osWin8 = 502, osWin8_64 = 503, osWinFrom8 = 550,
    osLinux = 601,
};

// The code for a version record's platform id, major and minor version and build number.
osVersion versionCode(unsigned long platformId, unsigned long major, unsigned long minor, unsigned long build);
// Asks the platform (GetVersionExW) and maps its answer.
osVersion GetWinVersion();
// "ms windows 7" and so on; "unknown" for any number without a text.
UnicodeString GetWinVersionStr(osVersion code);

}  // namespace m_osVersion
