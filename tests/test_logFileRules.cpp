// Which files a run without windows may take as its log (/LOG= of the setup and of the
// uninstaller): the first bytes of an existing file, and whole paths on the disk.
#include <gtest/gtest.h>

#include "app/uninst/uninstallSwitches.h"
#include "language/stringRes.h"
#include "tests/support/ScratchFolder.h"
#include "winutil/appLog.h"
#include "winutil/logFileRules.h"
#include "winutil/stringIds.h"

#include <cstdio>
#include <string>

namespace {

// Creates the file or replaces its content. Mode "wb" keeps CR LF and NUL bytes as given, and the
// length comes from the std::string, so a NUL in the middle does not end the write.
void writeBytes(const UnicodeString& file, const std::string& bytes)
{
    FILE* f = _wfopen(file.c_str(), L"wb");
    // ASSERT_NE returns from this helper alone, not from the test that called it: the failure is
    // recorded and the calling test goes on without the file.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Gives -1 when the attributes can't be read, so a missing file differs from an empty one, which
// gives 0.
long long sizeOf(const UnicodeString& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

TEST(LogFileRules, TheFirstBytesTellALogFromADocumentOrAProgram)
{
    const struct Case {
        const char* name;
        // Rows with a NUL byte pass their length, because a std::string made from a bare literal
        // stops at the first NUL: "abc\0def" without the 7 would be the plain text "abc". Literals
        // are split after some \x escapes because an escape takes in every hex digit that follows
        // it.
        std::string bytes;
        bool log;
    } cases[] = {
        {"empty", "", true},
        {"our own log: UTF-8 with its mark", "\xEF\xBB\xBF" "2027-01-05 04:00:00  vantrelDLSetup: start /S\r\n", true},
        {"UTF-8 without a mark, umlauts", "Ger\xC3\xA4t gestartet\r\n", true},
        {"UTF-8, a character cut off at the end", "\xEF\xBB\xBF" "ab\xE2\x82", true},
        {"the ANSI code page", "Ger\xE4t gestartet\r\n\tweiter\f", true},
        {"UTF-16LE with its mark", std::string("\xFF\xFE" "a\0b\0\r\0\n\0", 10), true},
        {"a .docx (a zip archive)", std::string("PK\x03\x04\x14\0\x06\0", 8), false},
        {"an old Word document", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", false},
        {"a program", std::string("MZ\x90\0\x03\0", 6), false},
        {"a program whose first bytes are letters", "MZ this program cannot be run", false},
        {"a PDF", "%PDF-1.7\n", false},
        {"an RTF document", "{\\rtf1\\ansi text}", false},
        {"a picture", "\x89PNG\r\n\x1A\n", false},
        {"binary: a NUL byte", std::string("abc\0def", 7), false},
        {"binary: control characters", "abc\x01\x02", false},
        {"UTF-8 mark, then invalid UTF-8", "\xEF\xBB\xBF" "a\xC0\xAF", false},
        {"UTF-16 mark, then a NUL character", std::string("\xFF\xFE" "a\0\0\0", 6), false},
        {"UTF-16 big endian", std::string("\xFE\xFF\0a", 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(beginsLikeALog(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.log)
            << c.name;
}

// The rules on the disk, as both programs apply them: a file of an installation, a file that
// is no log, a name that does not open as a plain file. Nothing refused is changed.
TEST(LogFileRules, PathsOnTheDisk)
{
    testfiles::ScratchFolder root(_D("log rules"));
    // Ends in a backslash, so file names are added with + below, while root joins its names with
    // /.
    const UnicodeString program = root / _D("Tarnwick IT Solutions LTD\\vantrelDL\\");
    ForceDirectories(program);
    // An MZ file is no log by its content either. The row expecting inInstallation therefore also
    // fixes the order: the place of a file counts before its first bytes.
    writeBytes(program + _D("vantrelDL.exe"), std::string("MZ\x90\0", 4));
    // 4100 bytes, all printable after the first four, so the refusal has to come from the
    // signature at the start.
    writeBytes(root / _D("report.docx"), std::string("PK\x03\x04", 4) + std::string(4096, 'x'));
    writeBytes(root / _D("tool.exe"), std::string("MZ\x90\0", 4));
    writeBytes(root / _D("notes.txt"), "first line\r\n");
    // Written by the real log class, so a change to its output that the rules would refuse shows
    // up in the "our own log" row.
    TAppLog(root / _D("own.log")).info(_D("a line of our own"));
    // 304 characters in a single name, above the 255 that Windows file systems allow for one path
    // component, so it can't be created whatever the length of the folder's path.
    const UnicodeString longName = root.path() + UnicodeString(std::wstring(300, L'a').c_str()) + _D(".log");
    const struct Case {
        const char* name;
        UnicodeString file;
        LogRefusal expected;
    } cases[] = {
        {"a new file", root / _D("new.log"), LogRefusal::none},
        {"our own log", root / _D("own.log"), LogRefusal::none},
        {"a text file", root / _D("notes.txt"), LogRefusal::none},
        {"the installed program", program + _D("vantrelDL.exe"), LogRefusal::inInstallation},
        {"the uninstall description", program + _D("unInstall.ini"), LogRefusal::inInstallation},
        {"a document", root / _D("report.docx"), LogRefusal::notALog},
        {"a program", root / _D("tool.exe"), LogRefusal::notALog},
        {"a folder", ExcludeTrailingPathDelimiter(root.path()), LogRefusal::notWritable},
        {"a missing folder", root / _D("no such folder\\setup.log"), LogRefusal::notWritable},
        {"a device", _D("NUL"), LogRefusal::notWritable},
        {"a device by its full name", _D("\\\\.\\NUL"), LogRefusal::notWritable},
        {"a device name with an extension", root / _D("nul.txt"), LogRefusal::notWritable},
        {"a device name in a folder", root / _D("CON"), LogRefusal::notWritable},
        {"a name of 300 characters", longName, LogRefusal::notWritable},
    };
    for (const Case& c : cases) {
        // Taken before the call, since the check itself could create or empty a file. A refused
        // name that doesn't exist has -1 on both sides, so creating it would fail the comparison
        // too. For accepted names the size is left unchecked.
        const long long before = sizeOf(c.file);
        EXPECT_EQ(logFileRefusalOf(c.file), c.expected) << c.name;
        if (c.expected != LogRefusal::none) {
            EXPECT_EQ(sizeOf(c.file), before) << c.name << ": unchanged";
        }
    }
    EXPECT_FALSE(FileExists(program + _D("unInstall.ini"))) << "a refused log is not made";
}

// The uninstaller's switches: a silent run's /LOG= follows the setup's rules; a refused one
// leaves the default log for the refusal. Without /S no log is written or checked.
TEST(UninstallSwitches, TheLogFollowsTheSetupsRules)
{
    testfiles::ScratchFolder root(_D("uninstall switches"));
    const UnicodeString program = root / _D("Tarnwick IT Solutions LTD\\vantrelDL\\");
    // The folder stays empty: vantrelDL.exe is named in the switches below but never written. The
    // refusal thus can't depend on the program being there, and the last check of this test can
    // tell whether parsing made the file.
    ForceDirectories(program);
    writeBytes(root / _D("report.docx"), std::string("PK\x03\x04", 4));
    const UnicodeString defaultLog = root / _D("vantrelDLUninst.log");
    const struct Case {
        const char* name;
        // In the rows / binds tighter than +, so the path is joined first and "/LOG=" is then put
        // in front of it.
        std::vector<UnicodeString> args;
        // bad stands for a word that is not understood, not for a refused log: the refused rows
        // expect bad false and a text id, the unknown word expects bad true and refusal 0. silent
        // holds in both.
        bool silent, bad;
        UnicodeString log;
        // The string table id of the refusal's text, 0 when nothing was refused.
        int refusal;
    } cases[] = {
        {"no switch", {}, false, false, _D(""), 0},
        {"silent: the default log", {_D("/S")}, true, false, defaultLog, 0},
        {"silent with a log", {_D("/s"), _D("/LOG=") + root / _D("u.log")}, true, false, root / _D("u.log"), 0},
        {"a file of the installation", {_D("/S"), _D("/LOG=") + program + _D("vantrelDL.exe")}, true, false, defaultLog,
         idUninstallLogInInstallation},
        {"the program folder itself", {_D("/S"), _D("/LOG=") + ExcludeTrailingPathDelimiter(program)}, true, false,
         defaultLog, idUninstallLogInInstallation},
        {"a document", {_D("/S"), _D("/LOG=") + root / _D("report.docx")}, true, false, defaultLog, idUninstallLogNotALog},
        {"a folder", {_D("/S"), _D("/LOG=") + ExcludeTrailingPathDelimiter(root.path())}, true, false, defaultLog,
         idUninstallLogNotWritable},
        {"a device", {_D("/S"), _D("/LOG=NUL")}, true, false, defaultLog, idUninstallLogNotWritable},
        {"the wizard's /LOG= is not used", {_D("/LOG=") + program + _D("vantrelDL.exe")}, false, false, _D(""), 0},
        {"an unknown word", {_D("/S"), _D("-x")}, true, true, defaultLog, 0},
    };
    for (const Case& c : cases) {
        UninstallSwitches s = parseUninstallSwitches(c.args, defaultLog);
        EXPECT_EQ(s.silent, c.silent) << c.name;
        EXPECT_EQ(s.bad, c.bad) << c.name;
        EXPECT_EQ(s.logFile, c.log) << c.name;
        EXPECT_EQ(s.logRefusal, c.refusal) << c.name;
    }
    EXPECT_FALSE(FileExists(program + _D("vantrelDL.exe"))) << "a refused log is not made";
}

// Every refusal has its text in both languages.
TEST(LogFileRules, RefusalsHaveTextsInBothLanguages)
{
    for (unsigned long locale : {0x0409ul, 0x0407ul}) {
        // Fills the shared stringResList for this language, so it has to run before the ids are
        // looked up.
        createStringResFor(locale);
        for (int id : {idLogNotALog, idUninstallLogNotWritable, idUninstallLogInInstallation, idUninstallLogNotALog})
            EXPECT_FALSE(stringResList[id].IsEmpty()) << id << " in " << std::hex << locale;
    }
    // Puts the English texts back for tests that run later in the same process. The checks above
    // are EXPECTs, which don't leave the test, so this line is reached even after a failed one.
    createStringResFor(0x0409);
}
