// The setup's command line: the relaunch marker, the switches of unattended installations
// and what is refused, as a table of whole command lines.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "startup/commandLine.h"

namespace {

using Scope = SetupSwitches::Scope;

struct Case {
    const wchar_t* line;
    const wchar_t* error;  // null: accepted
    bool relaunched, silent, help;
    const wchar_t* folder;  // null: no /D=
    const wchar_t* log;
    Scope scope;
    bool noDesktop, noStartMenu, start;
    LCID language;
    const wchar_t* switchText;
};

const Case cases[] = {
    // No switch: the wizard as always.
    {L"C:\\dl\\vantrelDLSetup.exe", nullptr, false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, L""},
    // A word that is not a switch is refused, wherever it stands, however much it looks like one.
    {L"\"C:\\my dl\\vantrelDLSetup.exe\" whatever", L"whatever", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe -S", L"-S", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /S -S", L"-S", false, true, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /S \\S", L"\\S", false, true, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe second paramStr version user environ /S extra", L"extra", true, true, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    // The relaunch marker in any letter case, only as the first argument.
    {L"setup.exe SECOND paramStr version user environ", nullptr, true, false, false, nullptr, L"", Scope::Default, false, false, false, 0, L""},
    {L"setup.exe Second", nullptr, true, false, false, nullptr, L"", Scope::Default, false, false, false, 0, L""},
    {L"setup.exe first second", L"first", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /S second", L"second", false, true, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    // The relaunch passes the switches on after its own words.
    {L"setup.exe second paramStr version user environ /S /d=C:\\x y", nullptr, true, true, false, L"C:\\x y", L"", Scope::Default, false, false, false, 0, L"/S /d=C:\\x y"},
    // Every switch, in any letter case, in any order.
    {L"setup.exe /s /LOG=\"C:\\logs\\my log.txt\" /AllUsers /nodesktopicon /NOSTARTMENU /start /lang=DE /D=\"C:\\Program Files\\\"",
     nullptr, false, true, false, L"C:\\Program Files\\", L"C:\\logs\\my log.txt", Scope::AllUsers, true, true, true, 0x0407,
     L"/s /LOG=\"C:\\logs\\my log.txt\" /AllUsers /nodesktopicon /NOSTARTMENU /start /lang=DE /D=\"C:\\Program Files\\\""},
    {L"setup.exe /CURRENTUSER /LANG=en /S", nullptr, false, true, false, nullptr, L"", Scope::CurrentUser, false, false, false, 0x0409, L"/CURRENTUSER /LANG=en /S"},
    // /D= takes the rest of the line: blanks, slashes and quotes inside are the folder's.
    {L"setup.exe /S /D=C:\\odd /S folder  ", nullptr, false, true, false, L"C:\\odd /S folder", L"", Scope::Default, false, false, false, 0, L"/S /D=C:\\odd /S folder"},
    {L"setup.exe /S \"/D=C:\\e2e silent one\"", nullptr, false, true, false, L"C:\\e2e silent one", L"", Scope::Default, false, false, false, 0, L"/S \"/D=C:\\e2e silent one\""},
    {L"setup.exe /D=", nullptr, false, false, false, L"", L"", Scope::Default, false, false, false, 0, L"/D="},
    {L"setup.exe /?", nullptr, false, false, true, nullptr, L"", Scope::Default, false, false, false, 0, L"/?"},
    {L"setup.exe /S /HELP", nullptr, false, true, true, nullptr, L"", Scope::Default, false, false, false, 0, L"/S /HELP"},
    // Refused: unknown switches, values where none belong, missing or unknown values,
    // both scopes.
    {L"setup.exe /S /quiet", L"/quiet", false, true, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /S=1", L"/S=1", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /LOG=", L"/LOG=", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /LANG=fr", L"/LANG=fr", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
    {L"setup.exe /ALLUSERS /CURRENTUSER", L"/CURRENTUSER", false, false, false, nullptr, L"", Scope::CurrentUser, false, false, false, 0, nullptr},
    {L"setup.exe /", L"/", false, false, false, nullptr, L"", Scope::Default, false, false, false, 0, nullptr},
};

}  // namespace

TEST(CommandLine, SwitchesTable)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.line).toUtf8());
        SetupSwitches s = parseSetupCommandLine(c.line);
        EXPECT_EQ(s.error, UnicodeString(c.error ? c.error : L""));
        if (c.error) {
            EXPECT_TRUE(s.anySwitch() || !s.error.IsEmpty());
            continue;
        }
        EXPECT_EQ(s.relaunched, c.relaunched);
        EXPECT_EQ(s.silent, c.silent);
        EXPECT_EQ(s.help, c.help);
        EXPECT_EQ(s.folderGiven, c.folder != nullptr);
        EXPECT_EQ(s.folder, UnicodeString(c.folder ? c.folder : L""));
        EXPECT_EQ(s.logFile, UnicodeString(c.log));
        EXPECT_EQ(s.scope, c.scope);
        EXPECT_EQ(s.noDesktopIcon, c.noDesktop);
        EXPECT_EQ(s.noStartMenu, c.noStartMenu);
        EXPECT_EQ(s.start, c.start);
        EXPECT_EQ(s.language, c.language);
        EXPECT_EQ(s.switchText, UnicodeString(c.switchText));
        bool expectAny = c.silent || c.help || c.folder || *c.log || c.scope != Scope::Default || c.noDesktop ||
                         c.noStartMenu || c.start || c.language;
        EXPECT_EQ(s.anySwitch(), expectAny);
    }
}

TEST(CommandLine, UsageNamesEverySwitchAndExitCodeInBothLanguages)
{
    for (unsigned long locale : {0x0409ul, 0x0407ul}) {
        createStringResFor(locale);
        UnicodeString usage = setupUsageText();
        for (const wchar_t* word : {L"/S", L"/D=", L"/LOG=", L"/ALLUSERS", L"/CURRENTUSER", L"/NODESKTOPICON",
                                    L"/NOSTARTMENU", L"/START", L"/LANG=en|de", L"/?", L"/HELP", L"/ALLOWDOWNGRADE",
                                    L"/CLOSEAPPLICATIONS", L"/NORESTARTAPPLICATIONS", L"-1", L"7", L"9 "})
            EXPECT_GT(usage.Pos(word), 0) << UnicodeString(word).toUtf8() << " in " << std::hex << locale;
    }
    createStringResFor(0x0409);
}

// A relative /LOG= is read once, against the caller's folder, and the relaunch is handed the
// full path: the elevated instance starts in the setup's own folder.
TEST(CommandLine, PathSwitchesAreExpandedOnceForTheRelaunch)
{
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows\\system32"));
    struct Case {
        const wchar_t* line;
        const wchar_t* log;         // after the expansion
        const wchar_t* switchText;  // what the relaunch gets
    } cases[] = {
        {L"setup.exe /S /LOG=setup.log /NOSTARTMENU", L"C:\\windows\\system32\\setup.log",
         L"/S \"/LOG=C:\\windows\\system32\\setup.log\" /NOSTARTMENU"},
        {L"setup.exe /S \"/LOG=..\\my logs\\x.log\" /D=C:\\x", L"C:\\windows\\my logs\\x.log",
         L"/S \"/LOG=C:\\windows\\my logs\\x.log\" /D=C:\\x"},
        {L"setup.exe /LOG=\\logs\\x.log", L"C:\\logs\\x.log", L"\"/LOG=C:\\logs\\x.log\""},
        {L"setup.exe /S /LOG=.\\x.log", L"C:\\windows\\system32\\x.log", L"/S \"/LOG=C:\\windows\\system32\\x.log\""},
        // A full path stays exactly as typed; /D= is never expanded.
        {L"setup.exe /S /LOG=C:\\logs\\x.log /D=sub", L"C:\\logs\\x.log", L"/S /LOG=C:\\logs\\x.log /D=sub"},
        {L"setup.exe /S /D=sub", L"", L"/S /D=sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.line).toUtf8());
        SetupSwitches s = parseSetupCommandLine(c.line);
        expandPathSwitches(s);
        EXPECT_EQ(s.logFile, UnicodeString(c.log));
        EXPECT_EQ(s.switchText, UnicodeString(c.switchText));
        // The relaunched instance reads the same file from anywhere.
        SetCurrentDirectoryW(L"C:\\");
        SetupSwitches relaunched = parseSetupCommandLine(UnicodeString(_D("setup.exe second paramStr version user environ ")) + s.switchText);
        expandPathSwitches(relaunched);
        EXPECT_EQ(relaunched.logFile, UnicodeString(c.log));
        EXPECT_EQ(relaunched.folder, s.folder);
        SetCurrentDirectoryW(L"C:\\windows\\system32");
    }
    SetCurrentDirectoryW(previous);
}

// The switches of upgrades: each on its own, in any letter case; each makes a command line
// with switches; none takes a value.
TEST(CommandLine, UpgradeSwitches)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* error;
        bool allowDowngrade, closeApplications, noRestart;
    } upgradeCases[] = {
        {L"setup.exe /ALLOWDOWNGRADE", L"", true, false, false},
        {L"setup.exe /S /closeApplications", L"", false, true, false},
        {L"setup.exe /CLOSEAPPLICATIONS /NoRestartApplications", L"", false, true, true},
        {L"setup.exe /NORESTARTAPPLICATIONS", L"", false, false, true},
        {L"setup.exe /ALLOWDOWNGRADE=1", L"/ALLOWDOWNGRADE=1", false, false, false},
        {L"setup.exe /CLOSEAPPLICATION", L"/CLOSEAPPLICATION", false, false, false},
    };
    for (const Case& c : upgradeCases) {
        SCOPED_TRACE(UnicodeString(c.line).toUtf8());
        SetupSwitches s = parseSetupCommandLine(c.line);
        EXPECT_EQ(s.error, UnicodeString(c.error));
        EXPECT_EQ(s.allowDowngrade, c.allowDowngrade);
        EXPECT_EQ(s.closeApplications, c.closeApplications);
        EXPECT_EQ(s.noRestartApplications, c.noRestart);
        EXPECT_TRUE(s.anySwitch() || !s.error.IsEmpty());
    }
}
