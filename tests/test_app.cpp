// The installed application's own files: which data folder the preference file chooses,
// and the log that the log viewer reads.
#include <gtest/gtest.h>

#include "app/vantrelDL/appFiles.h"
#include "winutil/appLog.h"
#include "tests/support/TestFiles.h"
#include "winutil/folders.h"

#include <string>

namespace {

class AppFiles : public ::testing::Test {
protected:
    void SetUp() override { folder = testfiles::scratchFolder(L"appfiles"); }
    void TearDown() override { testfiles::removeTree(folder); }
    UnicodeString folder;
};

TEST_F(AppFiles, ThePreferenceFileChoosesTheDataFolder)
{
    struct Case {
        const char* what;
        const char* content;  // null: no file
        bool allUsers;
    };
    const Case cases[] = {
        {"as the setup writes it for all users", "[PREFERENCES]\r\nALLUSERS=1\r\n", true},
        {"for the user alone", "[PREFERENCES]\r\nALLUSERS=0\r\n", false},
        {"no preference file", nullptr, false},
        {"another value", "[PREFERENCES]\r\nALLUSERS=yes\r\n", false},
        {"another section", "[OTHER]\r\nALLUSERS=1\r\n", false},
        {"garbage", "\x01\x02\xff\xfe[PREF\r\n==\r\n", false},
    };
    UnicodeString preferences = folder + _D("vantrelDL.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(preferences.c_str());
        if (c.content) ASSERT_TRUE(fileio::writeAll(preferences, c.content));
        EXPECT_EQ(appFiles::installedForAllUsers(preferences), c.allUsers);
        UnicodeString documents = c.allUsers ? getAllUserDocumentsPath() : getLocalUserDocumentsPath();
        EXPECT_EQ(appFiles::dataFolder(folder),
                  IncludeTrailingPathDelimiter(documents) + _D("Tarnwick IT Solutions LTD\\vantrelDL\\"));
    }
    EXPECT_EQ(appFiles::settingsFile(_D("D:\\data\\")), UnicodeString(_D("D:\\data\\vantrelDLSettings.ini")));
    EXPECT_EQ(appFiles::logFile(_D("D:\\data")), UnicodeString(_D("D:\\data\\vantrelDL.log")));
}

TEST_F(AppFiles, TheLogAppendsDatedLinesInUtf8AndMarksErrors)
{
    UnicodeString name = folder + UnicodeString::fromUtf8("größe.log");
    TAppLog log(name);
    EXPECT_TRUE(log.info(UnicodeString::fromUtf8("started in C:\\Programme\\Łódź")));
    EXPECT_TRUE(log.error(_D("settings not written")));
    std::string bytes = testfiles::readAll(name);
    ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "one byte-order mark at the start";
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF", 3), std::string::npos);
    EXPECT_NE(bytes.find("  started in C:\\Programme\\\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("  !ERROR! settings not written\r\n"), std::string::npos) << bytes;
    // "yyyy-mm-dd hh:mm:ss" in front of each line.
    EXPECT_EQ(bytes[3 + 4], '-');
    EXPECT_EQ(bytes[3 + 13], ':');

    // Another handle holds the file open for reading, as the log viewer may.
    HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(log.info(_D("while the viewer reads")));
    CloseHandle(reader);

    EXPECT_FALSE(TAppLog(folder + _D("no such folder\\x.log")).info(_D("lost"))) << "told, not thrown";
    EXPECT_FALSE(TAppLog().info(_D("no log at all")));
}

}  // namespace
