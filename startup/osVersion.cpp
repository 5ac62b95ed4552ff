/*
 * Maps the version record of GetVersionExW to a release code, and a code to a fixed text.
 * GetWinVersion fetches the record and hands its four numbers to versionCode, which asks the
 * system nothing and so can be driven with any values. GetWinVersionStr works on the code alone.
 * No state is kept, and failure has no channel of its own: it comes out as osUnknown.
 */
#include "startup/osVersion.h"

#include <windows.h>

namespace m_osVersion {

// Start-up compares the result with `<`, so the numeric order of the codes matters: osUnknown (0)
// counts as older than osWin2003 (106).
osVersion versionCode(unsigned long platformId, unsigned long major, unsigned long minor, unsigned long build)
{
    // The Windows 95 line repeats major and minor in the high word: 0x040A07CE becomes 0x07CE,
    // which is 1998.
    build &= 0xFFFF;
    switch (platformId) {
    case 1:  // the Windows 95 line
        if (major != 4) return osUnknown;
        // Build 1080 still gives osWin95SP1, 1081 gives osWin95R2, and anything below 950 is
        // unknown.
        if (minor <= 9) {
            if (build == 950) return osWin95;
            if (build > 950 && build <= 1080) return osWin95SP1;
            if (build > 1080) return osWin95R2;
            return osUnknown;
        }
        if (minor == 10) {
            if (build == 1998) return osWin98;
            if (build > 1998 && build <= 2182) return osWin98SP1;
            if (build > 2182) return osWin98SE;
            return osUnknown;
        }
        return minor == 90 ? osWinME : osUnknown;
    case 3:  // Windows CE
        return osWinCE;
    case 2:  // the NT line
        // The minor number is not looked at here: 10.0 gives osWinFrom8.
        if (major >= 8) return osWinFrom8;
        if (major == 3 && minor == 51) return osWinNT351;
        if (major == 4 && minor == 0) return osWinNT4;
        if (major == 5 && minor == 0) return osWin2000;
        if (major == 5 && minor == 1) return osWinXP;
        if (major == 5 && minor == 2) return osWin2003;
        if (major == 6 && minor == 0) return osWinVista;
        if (major == 6 && minor == 1) return osWin7;
        if (major == 6 && minor == 2) return osWin8;
        return osUnknown;
    default:
        return osUnknown;
    }
}

osVersion GetWinVersion()
{
    OSVERSIONINFOW info = {};
    // GetVersionExW fails unless the size is set beforehand.
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A zeroed record has platform id 0, which versionCode answers with osUnknown.
    if (!GetVersionExW(&info)) info = OSVERSIONINFOW{};
#pragma GCC diagnostic pop
    return versionCode(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

UnicodeString GetWinVersionStr(osVersion code)
{
    // Switching on the plain number lets a value outside the enum, such as 300, reach the default.
    switch (static_cast<int>(code)) {
    case osUnknown: return _D("unknown");
    case osWin95Pre: return _D("ms windows 95 pre version");
    case osWin95: return _D("ms windows 95");
    case osWin95SP1: return _D("ms windows 95 SP1 ff");
    case osWin95R2: return _D("ms windows 95 R2");
    case osWin98: return _D("ms windows 98");
    case osWin98SP1: return _D("ms windows 98 SP1 ff");
    case osWin98SE: return _D("ms windows 98 SE");
    case osWinME: return _D("ms windows ME");
    case osWin9xLatest: return _D("ms windows 9x latest");
    case osWinNTFirst: return _D("ms windows NT first ed.");
    case osWinNT351: return _D("ms windows NT3.51");
    case osWinNT4: return _D("ms windows NT4");
    case osWin2000: return _D("ms windows 2000");
    case osWinXP: return _D("ms windows XP");
    case osWin2003: return _D("ms windows 2003");
    case osWinVista: return _D("ms windows vista");
    case osWinNTLatest: return _D("ms windows NT latest");
    case osWinCEFirst: return _D("ms windows CE first ed.");
    case osWinCE: return _D("ms windows CE");
    case osWinCELatest: return _D("ms windows CE latest ed.");
    case osWin7: return _D("ms windows 7");
    case osWin7_64: return _D("ms windows 7 64 bit");
    case osWin8: return _D("ms windows 8");
    case osWin8_64: return _D("ms windows 8 64 bit");
    case osWinFrom8: return _D("ms windows from win8 and higher");
    case osLinux: return _D("linux");
    default: return _D("unknown");
    }
}

}  // namespace m_osVersion
