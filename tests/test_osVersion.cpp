// The Windows version table, the version texts and what the running system reports.
#include <gtest/gtest.h>

#include "startup/osVersion.h"

#include <windows.h>

#include <map>

using namespace m_osVersion;

namespace {

struct VersionCase {
    unsigned long platform, major, minor, build;
    osVersion expected;
};

// Every row of the table with its edges. Platform 1 builds carry the version in their
// high word on real systems (4.10.2222 is 0x040A08AE); only the low word counts.
const VersionCase versionCases[] = {
    // Windows 95 line, minor 0 to 9
    {1, 4, 0, 950, osWin95},
    {1, 4, 3, 950, osWin95},
    {1, 4, 9, 950, osWin95},
    {1, 4, 0, 0x040003B6, osWin95},  // 4.0.950 with the version in the high word
    {1, 4, 0, 951, osWin95SP1},
    {1, 4, 0, 1080, osWin95SP1},
    {1, 4, 9, 1000, osWin95SP1},
    {1, 4, 0, 1081, osWin95R2},
    {1, 4, 0, 1111, osWin95R2},  // OSR2
    {1, 4, 0, 0xFFFF, osWin95R2},
    {1, 4, 0, 949, osUnknown},
    {1, 4, 0, 0, osUnknown},
    {1, 4, 0, 0x00010000, osUnknown},  // low word 0
    // Windows 98, minor 10
    {1, 4, 10, 1998, osWin98},
    {1, 4, 10, 1999, osWin98SP1},
    {1, 4, 10, 2182, osWin98SP1},
    {1, 4, 10, 2183, osWin98SE},
    {1, 4, 10, 2222, osWin98SE},
    {1, 4, 10, 0x040A08AE, osWin98SE},  // 4.10.2222 as Windows 98 SE reports it
    {1, 4, 10, 1997, osUnknown},
    {1, 4, 10, 0, osUnknown},
    // Windows ME, minor 90, any build
    {1, 4, 90, 0, osWinME},
    {1, 4, 90, 3000, osWinME},
    {1, 4, 90, 0xFFFFFFFF, osWinME},
    // other minors and majors of platform 1
    {1, 4, 11, 2222, osUnknown},
    {1, 4, 89, 3000, osUnknown},
    {1, 4, 91, 3000, osUnknown},
    {1, 3, 0, 950, osUnknown},
    {1, 5, 0, 950, osUnknown},
    {1, 0, 0, 0, osUnknown},
    // Windows CE, whatever the version
    {3, 0, 0, 0, osWinCE},
    {3, 5, 0, 1, osWinCE},
    {3, 7, 99, 0xFFFFFFFF, osWinCE},
    // NT line
    {2, 3, 51, 1057, osWinNT351},
    {2, 3, 50, 807, osUnknown},
    {2, 3, 10, 528, osUnknown},
    {2, 4, 0, 1381, osWinNT4},
    {2, 4, 1, 0, osUnknown},
    {2, 4, 10, 0, osUnknown},
    {2, 5, 0, 2195, osWin2000},
    {2, 5, 1, 2600, osWinXP},
    {2, 5, 2, 3790, osWin2003},
    {2, 5, 3, 0, osUnknown},
    {2, 6, 0, 6002, osWinVista},
    {2, 6, 1, 7601, osWin7},
    {2, 6, 1, 0, osWin7},
    {2, 6, 2, 9200, osWin8},  // Windows 8 and later without a supported-OS list
    {2, 6, 3, 9600, osUnknown},  // a program that lists Windows 8.1 but not 10
    {2, 6, 4, 0, osUnknown},
    {2, 7, 0, 0, osUnknown},
    {2, 7, 1, 0, osUnknown},
    {2, 8, 0, 0, osWinFrom8},
    {2, 10, 0, 19045, osWinFrom8},  // a program that lists Windows 10
    {2, 11, 5, 0, osWinFrom8},
    {2, 2, 0, 0, osUnknown},
    {2, 0, 0, 0, osUnknown},
    // other platforms, a cleared record among them
    {0, 0, 0, 0, osUnknown},
    {0, 4, 0, 950, osUnknown},
    {4, 6, 1, 7601, osUnknown},
    {0xFFFFFFFF, 6, 1, 7601, osUnknown},
};

// Every code with a text; everything else is "unknown".
const std::map<int, const wchar_t*> versionTexts = {
    {0, L"unknown"},
    {1, L"ms windows 95 pre version"},
    {2, L"ms windows 95"},
    {3, L"ms windows 95 SP1 ff"},
    {4, L"ms windows 95 R2"},
    {5, L"ms windows 98"},
    {6, L"ms windows 98 SP1 ff"},
    {7, L"ms windows 98 SE"},
    {8, L"ms windows ME"},
    {99, L"ms windows 9x latest"},
    {101, L"ms windows NT first ed."},
    {102, L"ms windows NT3.51"},
    {103, L"ms windows NT4"},
    {104, L"ms windows 2000"},
    {105, L"ms windows XP"},
    {106, L"ms windows 2003"},
    {107, L"ms windows vista"},
    {199, L"ms windows NT latest"},
    {201, L"ms windows CE first ed."},
    {202, L"ms windows CE"},
    {299, L"ms windows CE latest ed."},
    {401, L"ms windows 7"},
    {402, L"ms windows 7 64 bit"},
    {502, L"ms windows 8"},
    {503, L"ms windows 8 64 bit"},
    {550, L"ms windows from win8 and higher"},
    {601, L"linux"},
};

}  // namespace

TEST(VersionCode, MapsEveryRowOfTheTable)
{
    for (const VersionCase& c : versionCases) {
        EXPECT_EQ(c.expected, versionCode(c.platform, c.major, c.minor, c.build))
            << "platform " << c.platform << ", " << c.major << "." << c.minor << " build " << c.build;
    }
}

TEST(VersionText, GivesTheTextOfEveryCode)
{
    for (const auto& [code, text] : versionTexts)
        EXPECT_EQ(UnicodeString(text), GetWinVersionStr(static_cast<osVersion>(code))) << "code " << code;
}

TEST(VersionText, IsUnknownForEveryOtherNumber)
{
    for (int code : {100, -1, 9, 98, 200, 300, 400, 403, 501, 504, 549, 551, 600, 602, 0x7FFFFFFF})
        EXPECT_EQ(UnicodeString(L"unknown"), GetWinVersionStr(static_cast<osVersion>(code))) << "code " << code;
    for (int code = -10; code <= 700; ++code) {
        if (versionTexts.count(code)) continue;
        EXPECT_EQ(UnicodeString(L"unknown"), GetWinVersionStr(static_cast<osVersion>(code))) << "code " << code;
    }
}

// This program, like the setup, declares no supported-OS list: Wine then reports
// Windows 7 (6.1 build 7601), so the relaunch path of the entry applies.
TEST(WinVersion, IsWhatThePlatformReports)
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&info));
#pragma GCC diagnostic pop
    EXPECT_EQ(versionCode(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber),
              GetWinVersion());

    EXPECT_EQ(2u, info.dwPlatformId);
    EXPECT_EQ(6u, info.dwMajorVersion);
    EXPECT_EQ(1u, info.dwMinorVersion);
    EXPECT_EQ(7601u, info.dwBuildNumber & 0xFFFF);
    EXPECT_EQ(osWin7, GetWinVersion());
    EXPECT_GE(GetWinVersion(), osWin2003) << "the entry's elevation path applies";
}
