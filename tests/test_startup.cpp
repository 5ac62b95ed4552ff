// The entry's decisions, its trace texts and the exception boundary of the wizard's run.
#include <gtest/gtest.h>

#include "startup/startup.h"
#include "startup/directRun.h"
#include "startup/closeApplications.h"
#include "language/stringRes.h"
#include "startup/unattended.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TraceRecorder.h"
#include "wizard/mainDlg.h"
#include "winutil/folders.h"

#include <shlobj.h>

#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The platform as a test sets it up; records what the entry asked for.
class FakePlatform : public StartupPlatform {
public:
    // A lock of the tests' own, so that no real setup or uninstaller meets these runs.
    FakePlatform()
    {
        runLockName_ = testLockName;
        runLockPatience_ = 200;
    }
    static constexpr const wchar_t* testLockName = L"Global\\vantrelDL.test_startup.setup";

    // The defaults describe a standard user on a newer system with no other copy running and no
    // arguments, so a test sets only the fields its case is about.
    bool runningCopy = false;
    m_osVersion::osVersion version = m_osVersion::osWin7;
    // Shifted by one against paramStr(): args[0] is paramStr(1), since index 0 belongs to the
    // program's path. paramCount() leaves that path out as well.
    std::vector<UnicodeString> args;  // without the program's own path
    // What getProcessElevation() returns. Zero stands for a token that gave no answer, and then
    // admin is not handed over at all.
    int elevationResult = 1;
    int admin = 0;
    // An administrator's usual first start: a filtered token that could be elevated.
    TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeLimited;
    // The answer of runElevated(). When it is false, the entry is expected to carry on in this
    // process at level 0.
    bool relaunchAccepted = true;

    // One entry per start of the plain wizard, in call order. The tests compare the whole vector,
    // so a second start fails them just as a wrong level does, and an empty vector means that this
    // process did not open it.
    std::vector<int> setupLevels;
    int relaunches = 0;
    // Lets a test prove that the token was not asked, which the resulting level alone could not
    // show.
    int elevationQueries = 0;

    void createStringRes() override { createStringResFor(0x0409); }
    bool verifyRunningProcesses() override
    {
        events.push_back(_D("check"));
        return !runningCopy;
    }
    // /CLOSEAPPLICATIONS: what closing ended (and what runs on), what was started again.
    std::vector<RunningProgram> closable;
    std::vector<UnicodeString> events;
    std::vector<RunningProgram> closeApplications(const SetupSwitches&) override
    {
        events.push_back(_D("close"));
        return closable;
    }
    void restartApplications(const std::vector<RunningProgram>& programs) override
    {
        for (const RunningProgram& program : programs) events.push_back(_D("restart ") + program.imagePath);
    }
    m_osVersion::osVersion getWinVersion() override { return version; }
    int paramCount() override { return static_cast<int>(args.size()); }
    UnicodeString paramStr(int index) override
    {
        if (index == 0) return _D("C:\\setup\\vantrelDLSetup.exe");
        return index <= paramCount() ? args[static_cast<size_t>(index - 1)] : UnicodeString();
    }
    int getProcessElevation(TOKEN_ELEVATION_TYPE* type, int* isAdmin) override
    {
        ++elevationQueries;
        *type = elevationType;
        if (elevationResult) *isAdmin = admin;
        return elevationResult;
    }
    bool runElevated(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3, UnicodeString a4,
                     UnicodeString a5) override
    {
        ++relaunches;
        EXPECT_TRUE((exe + a1 + a2 + a3 + a4).IsEmpty()) << "the entry leaves the defaults to runElevated";
        lastWordOfRelaunch = a5;
        return relaunchAccepted;
    }
    void runSetup(privileges level) override { setupLevels.push_back(level); }
    // Unattended installations.
    bool elevatedRunStarts = true;
    DWORD elevatedExitCode = 0;
    std::vector<UnicodeString> elevatedRuns;
    std::vector<int> silentLevels;
    std::vector<int> switchedWizardLevels;
    std::vector<UnicodeString> messages;
    UnicodeString lastWordOfRelaunch;
    bool runElevatedAndWait(const UnicodeString& parameters, DWORD& exitCode) override
    {
        elevatedRuns.push_back(parameters);
        exitCode = elevatedExitCode;
        return elevatedRunStarts;
    }
    int silentExitCode = 0;
    int runSilentSetup(privileges level, const SetupSwitches&, const UnicodeString&) override
    {
        silentLevels.push_back(level);
        events.push_back(_D("install"));
        return silentExitCode;
    }
    int runSetupWithSwitches(privileges level, const SetupSwitches&) override
    {
        switchedWizardLevels.push_back(level);
        return 0;
    }
    void showMessage(const UnicodeString& text, bool) override { messages.push_back(text); }
    // Upgrades: a newer installation's version (empty: none), which scopes were asked, the answer.
    UnicodeString newerVersion;
    std::vector<bool> versionScopes;
    bool replaceNewer = false;
    int downgradeQuestions = 0;
    UnicodeString newerInstalledVersion(bool allUsers) override
    {
        versionScopes.push_back(allUsers);
        return newerVersion;
    }
    bool askReplaceNewerVersion(const UnicodeString& installed) override
    {
        ++downgradeQuestions;
        EXPECT_EQ(installed, newerVersion);
        return replaceNewer;
    }
    UnicodeString commandLine() override
    {
        UnicodeString line = _D("\"C:\\setup\\vantrelDLSetup.exe\"");
        for (const UnicodeString& arg : args) line += _D(" ") + arg;
        return line;
    }
};

}  // namespace

TEST(Entry, DecidesBetweenRelaunchAndDirectStart)
{
    using namespace m_osVersion;
    struct Case {
        const char* name;
        osVersion version;
        std::vector<UnicodeString> args;
        int elevationResult, admin;
        bool relaunchAccepted;
        int expectedRelaunches;
        std::vector<int> expectedLevels;
    } cases[] = {
        {"old system, administrator", osWinXP, {}, 1, 1, true, 0, {1}},
        {"old system, standard user", osWinXP, {}, 1, 0, true, 0, {0}},
        {"old system, no token answer", osWin2000, {}, 0, 1, true, 0, {0}},
        {"unrecognised system", osUnknown, {}, 1, 1, true, 0, {1}},
        {"2003, administrator relaunches", osWin2003, {}, 1, 1, true, 1, {}},
        {"administrator relaunches", osWin7, {}, 1, 1, true, 1, {}},
        {"refused relaunch runs at level 0", osWin8, {}, 1, 1, false, 1, {0}},
        {"standard user", osWinFrom8, {}, 1, 0, true, 0, {0}},
        {"no token answer", osWin7, {}, 0, 1, true, 0, {0}},
        {"marker on an old system is ignored", osWinXP, {_D("second")}, 1, 0, true, 0, {0}},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.version = c.version;
        platform.args = c.args;
        platform.elevationResult = c.elevationResult;
        platform.admin = c.admin;
        platform.relaunchAccepted = c.relaunchAccepted;
        EXPECT_EQ(setupMain(platform), 0) << c.name;
        EXPECT_EQ(platform.relaunches, c.expectedRelaunches) << c.name;
        EXPECT_EQ(platform.setupLevels, c.expectedLevels) << c.name;
    }
}

// The relaunch marker ("second", any letter case, as the first argument only) counts only in
// a process that holds a full administrator token, as the elevated relaunch does. Anywhere
// else it is a first start by that user: a standard user installs for himself, an
// administrator's filtered token relaunches elevated.
TEST(Entry, TheRelaunchMarkerNeedsAFullAdministratorToken)
{
    struct Case {
        const char* name;
        std::vector<UnicodeString> args;
        int elevationResult, admin;
        TOKEN_ELEVATION_TYPE type;
        int expectedRelaunches;
        std::vector<int> expectedLevels;
    } cases[] = {
        {"elevated relaunch", {_D("second"), _D("paramStr")}, 1, 1, TokenElevationTypeFull, 0, {1}},
        {"marker in upper case, elevated", {_D("SECOND")}, 1, 1, TokenElevationTypeFull, 0, {1}},
        {"marker in mixed case, no split token", {_D("Second")}, 1, 1, TokenElevationTypeDefault, 0, {1}},
        {"typed by a standard user", {_D("second")}, 1, 0, TokenElevationTypeDefault, 0, {0}},
        {"typed by a standard user, filtered token", {_D("second")}, 1, 0, TokenElevationTypeLimited, 0, {0}},
        {"no answer from the token", {_D("second")}, 0, 1, TokenElevationTypeFull, 0, {0}},
        {"an administrator's filtered token relaunches", {_D("second"), _D("paramStr"), _D("version"), _D("user"),
         _D("environ")}, 1, 1, TokenElevationTypeLimited, 1, {}},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.args = c.args;
        platform.elevationResult = c.elevationResult;
        platform.admin = c.admin;
        platform.elevationType = c.type;
        EXPECT_EQ(setupMain(platform), 0) << c.name;
        EXPECT_EQ(platform.relaunches, c.expectedRelaunches) << c.name;
        EXPECT_EQ(platform.setupLevels, c.expectedLevels) << c.name;
    }
}

// With switches: who installs (this process, the elevated relaunch or nobody), at which
// level, and the exit code. Without switches nothing changes (the table above).
TEST(Entry, UnattendedDecisions)
{
    struct Case {
        const char* name;
        std::vector<UnicodeString> args;
        int admin;
        bool relaunchStarts;
        int exitCode;
        std::vector<UnicodeString> elevatedRuns;
        std::vector<int> silentLevels, wizardLevels;
        UnicodeString lastWord;
        int messages;
    } cases[] = {
        {"silent per user: no elevation", {_D("/S"), _D("/CURRENTUSER")}, 1, true, 0, {}, {0}, {}, _D(""), 0},
        {"silent administrator: the elevated run's code", {_D("/S"), _D("/D=C:\\x y")}, 1, true, 7,
         {_D("second paramStr version user environ /S /D=C:\\x y")}, {}, {}, _D(""), 0},
        {"silent, elevation refused: the user's own installation", {_D("/S")}, 1, false, 0,
         {_D("second paramStr version user environ /S")}, {0}, {}, _D(""), 0},
        {"silent, all users asked, elevation refused", {_D("/S"), _D("/ALLUSERS")}, 1, false, 6,
         {_D("second paramStr version user environ /S /ALLUSERS")}, {}, {}, _D(""), 0},
        {"silent standard user, all users asked", {_D("/S"), _D("/ALLUSERS")}, 0, true, 6, {}, {}, {}, _D(""), 0},
        {"silent standard user", {_D("/S")}, 0, true, 0, {}, {0}, {}, _D(""), 0},
        {"a standard user's marker: a first start of that user", {_D("second"), _D("paramStr"), _D("version"),
         _D("user"), _D("environ"), _D("/S")}, 0, true, 0, {}, {0}, {}, _D(""), 0},
        {"wizard with switches: waits for the relaunch and ends with its code", {_D("/LANG=de"), _D("/NOSTARTMENU")},
         1, true, 7, {_D("second paramStr version user environ /LANG=de /NOSTARTMENU")}, {}, {}, _D(""), 0},
        {"wizard with switches, relaunch refused", {_D("/NOSTARTMENU")}, 1, false, 0,
         {_D("second paramStr version user environ /NOSTARTMENU")}, {}, {0}, _D(""), 0},
        {"wizard for the current user: no elevation", {_D("/CURRENTUSER")}, 1, true, 0, {}, {}, {0}, _D(""), 0},
        {"a word that is no switch: told, nothing runs", {_D("-S")}, 1, true, 5, {}, {}, {}, _D(""), 1},
        {"a stray word before the switches", {_D("install"), _D("/S")}, 1, true, 5, {}, {}, {}, _D(""), 0},
        {"the marker after another word", {_D("first"), _D("second")}, 1, true, 5, {}, {}, {}, _D(""), 1},
        {"silent, a word that is no switch", {_D("/S"), _D("-quiet")}, 1, true, 5, {}, {}, {}, _D(""), 0},
        {"bad switch: told, nothing runs", {_D("/X")}, 1, true, 5, {}, {}, {}, _D(""), 1},
        {"bad switch, silent: nothing shown", {_D("/S"), _D("/X")}, 1, true, 5, {}, {}, {}, _D(""), 0},
        {"usage", {_D("/?")}, 1, true, 0, {}, {}, {}, _D(""), 1},
        {"usage, silent: nothing shown, a bad command line", {_D("/S"), _D("/HELP")}, 1, true, 5, {}, {}, {}, _D(""), 0},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.args = c.args;
        platform.admin = c.admin;
        platform.relaunchAccepted = c.relaunchStarts;
        platform.elevatedRunStarts = c.relaunchStarts;
        platform.elevatedExitCode = 7;
        EXPECT_EQ(setupMain(platform), c.exitCode) << c.name;
        EXPECT_EQ(platform.elevatedRuns, c.elevatedRuns) << c.name;
        EXPECT_EQ(platform.silentLevels, c.silentLevels) << c.name;
        EXPECT_EQ(platform.switchedWizardLevels, c.wizardLevels) << c.name;
        EXPECT_TRUE(platform.setupLevels.empty()) << c.name << ": switches never take the plain wizard";
        EXPECT_EQ(platform.lastWordOfRelaunch, c.lastWord) << c.name;
        EXPECT_EQ(static_cast<int>(platform.messages.size()), c.messages) << c.name;
    }
    createStringResFor(0x0409);
}

// Over a newer installation a silent run ends with 9 and nothing run, the wizard asks first
// (no: ended as "cancel" ends it). /ALLOWDOWNGRADE goes on unasked; no newer installation:
// nothing changes. The entry asked is the one of the scope that the run replaces.
TEST(Entry, NoSilentDowngrade)
{
    struct Case {
        const char* name;
        std::vector<UnicodeString> args;
        UnicodeString newer;
        bool yes;
        int exitCode;
        std::vector<int> silentLevels, wizardLevels, plainLevels;
        int questions;
        std::vector<bool> scopes;
    } cases[] = {
        {"silent, no newer installation", {_D("/S")}, _D(""), false, 0, {1}, {}, {}, 0, {true}},
        {"silent over a newer installation", {_D("/S")}, _D("9.9.9.9"), false, 9, {}, {}, {}, 0, {true}},
        {"silent per user over a newer one", {_D("/S"), _D("/CURRENTUSER")}, _D("9.9.9.9"), false, 9, {}, {}, {}, 0, {false}},
        {"silent, downgrade allowed", {_D("/S"), _D("/ALLOWDOWNGRADE")}, _D("9.9.9.9"), false, 0, {1}, {}, {}, 0, {}},
        {"wizard over a newer one, no", {}, _D("9.9.9.9"), false, 0, {}, {}, {}, 1, {true}},
        {"wizard over a newer one, yes", {}, _D("9.9.9.9"), true, 0, {}, {}, {1}, 1, {true}},
        {"wizard with switches, no: cancelled", {_D("/NOSTARTMENU")}, _D("9.9.9.9"), false, 1, {}, {}, {}, 1, {true}},
        {"wizard with switches, yes", {_D("/NOSTARTMENU")}, _D("9.9.9.9"), true, 0, {}, {1}, {}, 1, {true}},
        {"wizard, downgrade allowed: no question", {_D("/ALLOWDOWNGRADE")}, _D("9.9.9.9"), false, 0, {}, {1}, {}, 0, {}},
        {"wizard, no newer installation: no question", {}, _D(""), false, 0, {}, {}, {1}, 0, {true}},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        // The process that installs: an elevated relaunch (or a full token: no relaunch).
        platform.args = {_D("second"), _D("paramStr"), _D("version"), _D("user"), _D("environ")};
        platform.args.insert(platform.args.end(), c.args.begin(), c.args.end());
        platform.admin = 1;
        platform.elevationType = TokenElevationTypeFull;
        platform.newerVersion = c.newer;
        platform.replaceNewer = c.yes;
        EXPECT_EQ(setupMain(platform), c.exitCode) << c.name;
        EXPECT_EQ(platform.silentLevels, c.silentLevels) << c.name;
        EXPECT_EQ(platform.switchedWizardLevels, c.wizardLevels) << c.name;
        EXPECT_EQ(platform.setupLevels, c.plainLevels) << c.name;
        EXPECT_EQ(platform.downgradeQuestions, c.questions) << c.name;
        EXPECT_EQ(platform.versionScopes, c.scopes) << c.name;
    }
}

// /CLOSEAPPLICATIONS: the installation's running programs are asked to close before the
// running-copy check; those that ended are started again after a successful run (and after
// a refusal, which changed nothing), unless /NORESTARTAPPLICATIONS. Without the switch
// nothing is closed: the running copy refuses as it always did.
TEST(Entry, ClosesAndRestartsTheApplication)
{
    const UnicodeString app = _D("C:\\x\\Tarnwick IT Solutions LTD\\vantrelDL\\vantrelDL.exe");
    struct Case {
        const char* name;
        std::vector<UnicodeString> args;
        bool closes, stillRunning;
        int runCode, exitCode;
        std::vector<UnicodeString> events;
    } cases[] = {
        {"no switch: nothing closed", {_D("/S")}, true, false, 0, 0, {_D("check"), _D("install")}},
        {"no switch, running: refused", {_D("/S")}, true, true, 0, -1, {_D("check")}},
        {"closed, installed, started again", {_D("/S"), _D("/CLOSEAPPLICATIONS")}, true, false, 0, 0,
         {_D("close"), _D("check"), _D("install"), _D("restart ") + app}},
        {"closed, not started again", {_D("/S"), _D("/CLOSEAPPLICATIONS"), _D("/NORESTARTAPPLICATIONS")}, true, false, 0, 0,
         {_D("close"), _D("check"), _D("install")}},
        {"closed, the run failed: not started", {_D("/S"), _D("/CLOSEAPPLICATIONS")}, true, false, 2, 2,
         {_D("close"), _D("check"), _D("install")}},
        {"would not close: refused as without the switch", {_D("/S"), _D("/CLOSEAPPLICATIONS")}, false, true, 0, -1,
         {_D("close"), _D("check")}},
        {"a bad command line closes nothing", {_D("/S"), _D("/CLOSEAPPLICATIONS"), _D("-x")}, true, false, 0, 5, {}},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.args = c.args;
        platform.admin = 1;
        platform.elevationType = TokenElevationTypeFull;
        if (c.closes) platform.closable = {RunningProgram{1234, app, nullptr}};
        platform.runningCopy = c.stillRunning;
        platform.silentExitCode = c.runCode;
        EXPECT_EQ(setupMain(platform), c.exitCode) << c.name;
        EXPECT_EQ(platform.events, c.events) << c.name;
    }
}

// Which running programs belong to the installation: vantrelDL.exe directly in one of its
// folders, in any letter case; the folders come from /D= and the installed-programs entries.
TEST(CloseApplications, OnlyTheInstallationsProgram)
{
    const std::vector<UnicodeString> folders = {_D("C:\\Apps\\Tarnwick IT Solutions LTD\\vantrelDL\\"),
                                                _D("D:\\other\\vantrelDL")};
    const struct Case {
        const wchar_t* path;
        bool ours;
    } cases[] = {
        {L"C:\\Apps\\Tarnwick IT Solutions LTD\\vantrelDL\\vantrelDL.exe", true},
        {L"c:\\apps\\tarnwick it solutions ltd\\VANTRELDL\\VANTRELDL.EXE", true},
        {L"D:\\other\\vantrelDL\\vantrelDL.exe", true},
        {L"C:\\Apps\\Tarnwick IT Solutions LTD\\vantrelDL\\sub\\vantrelDL.exe", false},
        {L"C:\\Elsewhere\\vantrelDL.exe", false},
        {L"C:\\Apps\\Tarnwick IT Solutions LTD\\vantrelDL\\vantrelDLUninst.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(runsFromInstallation(c.path, folders), c.ours) << UnicodeString(c.path).toUtf8();
    SetupSwitches switches = parseSetupCommandLine(_D("setup.exe /S /D=E:\\Tools"));
    const std::vector<UnicodeString> found = installationFolders(switches);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], UnicodeString(_D("E:\\Tools\\Tarnwick IT Solutions LTD\\vantrelDL\\")));
}

namespace {
// Reads in binary mode, so line ends and all other bytes arrive unchanged. A file that cannot be
// opened gives an empty string, the same as an empty file: a search in a missing log finds
// nothing.
std::string bytesOf(const UnicodeString& file)
{
    std::string bytes;
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}
}  // namespace

// A silent run's /LOG= is never a file that an installation writes, and it must open: else
// the command line is refused (exit code 5) before anything is written or run, with its own
// message in the default log. A relative one reaches the relaunch as a full path.
TEST(Entry, TheLogSwitchIsCheckedBeforeTheRun)
{
    // Must come before the cases run, as the expected refusal texts are taken from stringResList.
    createStringResFor(0x0409);
    const UnicodeString root = testfiles::scratchFolder(L"log switch");
    const UnicodeString program = root + _D("Tarnwick IT Solutions LTD\\vantrelDL\\");
    ASSERT_TRUE(ForceDirectories(program + _D("sub")));
    const std::string installed = "MZ the installed program";
    // Both files get known contents, which are compared in full after each case. The comma keeps
    // fputs and fclose under the same if, so neither is called with a null file.
    for (const wchar_t* name : {L"vantrelDL.exe", L"vantrelDL_gb.xml"})
        if (FILE* f = _wfopen((program + name).c_str(), L"wb")) fputs(installed.c_str(), f), fclose(f);
    wchar_t shortName[MAX_PATH] = {};
    // Needs the file to exist, hence after the loop that writes it. If the call fails, the buffer
    // stays empty and the case is skipped like one with a missing fixture.
    GetShortPathNameW((program + _D("vantrelDL.exe")).c_str(), shortName, MAX_PATH);
    const UnicodeString readOnly = testfiles::unixFolderFromEnv("TEST_FIXTURE_DIR");
    // The marker file tells that the read-only folder has really been prepared. Without it the
    // case gets an empty path and is left out.
    const bool haveReadOnly = !readOnly.IsEmpty() && FileExists(readOnly + _D("ready-readonly"));
    const UnicodeString defaultLog = getTempPathName() + _D("vantrelDLSetup.log");
    wchar_t previous[MAX_PATH] = {};
    // The current directory belongs to the whole process. It is kept here and put back at the end,
    // and moved to root in between so that the relative logs resolve below the scratch folder.
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));

    // A non-zero refusal does two jobs: it picks the text expected in the default log and stands
    // for exit code 5 with no run started.
    struct Case {
        const char* name;
        UnicodeString log;  // as typed
        int refusal;        // string id, 0: accepted
    } cases[] = {
        {"the installed program", program + _D("vantrelDL.exe"), idLogInInstallation},
        {"an installed file, other letter case", program.UpperCase() + _D("vantrelDL_gb.xml"), idLogInInstallation},
        {"a file the run makes", program + _D("vantrelDL.exe.old"), idLogInInstallation},
        {"below the program folder", program + _D("sub\\x.log"), idLogInInstallation},
        {"relative, into the program folder", _D("Tarnwick IT Solutions LTD\\vantrelDL\\unInstall.ini"), idLogInInstallation},
        {"through the short name", UnicodeString(shortName), idLogInInstallation},
        {"the desktop link", getSystemPath(CSIDL_DESKTOPDIRECTORY) + _D("vantrelDL.lnk"), idLogInInstallation},
        {"a folder", root, idLogNotWritable},
        {"in a missing folder", root + _D("missing\\x.log"), idLogNotWritable},
        {"no rights", haveReadOnly ? readOnly + _D("readonly\\x.log") : UnicodeString(), idLogNotWritable},
        {"a new file", root + _D("setup.log"), 0},
        {"relative, beside the program folder", _D("Tarnwick IT Solutions LTD\\setup.log"), 0},
    };
    for (const Case& c : cases) {
        if (c.log.IsEmpty()) continue;  // the fixture is missing on this machine
        SCOPED_TRACE(c.name);
        // An earlier case's refusal would otherwise still be in the default log and could satisfy
        // the search below, or spoil the check that no start line was written.
        DeleteFileW(defaultLog.c_str());
        FakePlatform platform;
        // The quotes are part of the argument because the paths contain blanks. /CURRENTUSER keeps
        // the run in this process, so an accepted log shows up as exactly one entry in
        // silentLevels.
        platform.args = {_D("/S"), _D("/CURRENTUSER"), _D("\"/LOG=") + c.log + _D("\"")};
        EXPECT_EQ(setupMain(platform), c.refusal ? 5 : 0);
        EXPECT_EQ(platform.silentLevels.size(), c.refusal ? 0u : 1u);
        // The platform's silent setup writes nothing, so a changed byte here could only come from
        // the entry's own handling of the log file.
        EXPECT_EQ(bytesOf(program + _D("vantrelDL.exe")), installed) << "never written";
        EXPECT_EQ(bytesOf(program + _D("vantrelDL_gb.xml")), installed) << "never written";
        EXPECT_FALSE(FileExists(program + _D("vantrelDL.exe.old")));
        EXPECT_FALSE(FileExists(program + _D("unInstall.ini")));
        std::string refusalLog = bytesOf(defaultLog);
        if (c.refusal) {
            // The message ends with the full path even where the log was typed as a relative one,
            // so the expected text is built with ExpandFileName and compared as UTF-8.
            EXPECT_NE(refusalLog.find((stringResList[c.refusal] + ExpandFileName(c.log)).toUtf8()), std::string::npos)
                << refusalLog;
            // A refusal is logged without the line that opens a run, which shows that it came
            // before the run began.
            EXPECT_EQ(refusalLog.find("vantrelDLSetup: start"), std::string::npos);
        } else {
            // The accepted log itself must hold the closing line. Its 0 is the value that
            // runSilentSetup() of the platform returned.
            EXPECT_NE(bytesOf(ExpandFileName(c.log)).find("vantrelDLSetup: exit code 0"), std::string::npos);
        }
    }
    // Checks that both messages are translated. The German text is copied before the second load
    // replaces the table, and the loop leaves the first language in place for the rest of the
    // test.
    for (int id : {idLogNotWritable, idLogInInstallation}) {
        createStringResFor(0x0407);
        UnicodeString german = stringResList[id];
        createStringResFor(0x0409);
        EXPECT_FALSE(german.IsEmpty());
        EXPECT_NE(german, stringResList[id]);
    }

    // An administrator's relaunch is handed the full path of a relative log.
    FakePlatform admin;
    // Together with the default filtered token this leads to the elevated run. Its exit code is
    // left at 0, which is what setupMain() then returns.
    admin.admin = 1;
    admin.args = {_D("/S"), _D("/LOG=relative.log")};
    EXPECT_EQ(setupMain(admin), 0);
    ASSERT_EQ(admin.elevatedRuns.size(), 1u);
    // relative.log becomes root plus its name, because the elevated process need not start in this
    // one's current directory. The switch is quoted as a whole, name included.
    EXPECT_EQ(admin.elevatedRuns[0], _D("second paramStr version user environ /S \"/LOG=") + root + _D("relative.log\""));

    // Has to come before removeTree(): Windows does not remove a folder that is a process's
    // current directory.
    SetCurrentDirectoryW(previous);
    DeleteFileW(defaultLog.c_str());
    testfiles::removeTree(root);
}

namespace {

// Holds a named mutex on a thread of its own (a run's lock as another run holds it) until
// release() or, with abandon(), ends the thread without releasing it, as a killed run does.
class OtherRun {
public:
    // The lock stays while anyone has it open (as the runs waiting for it do): a handle of
    // its own keeps it, and a killed holder's mark, beyond the holder's end.
    explicit OtherRun(const wchar_t* name)
        : kept_(CreateMutexW(nullptr, FALSE, name)), taken_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          done_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        thread_ = std::thread([this, name] {
            HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
            WaitForSingleObject(mutex, INFINITE);
            SetEvent(taken_.get());
            WaitForSingleObject(done_.get(), 30000);
            if (!abandon_) ReleaseMutex(mutex);
            CloseHandle(mutex);
        });
        EXPECT_EQ(WaitForSingleObject(taken_.get(), 10000), WAIT_OBJECT_0);
    }
    ~OtherRun() { end(false); }
    void end(bool abandon)
    {
        if (!thread_.joinable()) return;
        abandon_ = abandon;
        SetEvent(done_.get());
        thread_.join();
    }

private:
    unique_handle kept_, taken_, done_;
    bool abandon_ = false;
    std::thread thread_;
};

}  // namespace

// One run at a time: while another run holds the product's lock, the process that would
// install refuses with exit code 8 before it reads or changes anything, showing (wizard) or
// logging (silent) why; the first process of a relaunch only waits and takes no lock; a lock
// whose holder was killed is taken over.
TEST(Entry, OneRunAtATime)
{
    createStringResFor(0x0409);
    const UnicodeString root = testfiles::scratchFolder(L"run lock");
    const UnicodeString logFile = root + _D("setup.log");
    enum class Holder { none, holding, killed };
    struct Case {
        const char* name;
        Holder holder;
        std::vector<UnicodeString> args;
        int admin;
        int exitCode;
        bool ran;           // the wizard or the silent run was started here
        int messages;       // boxes shown
        bool logged;        // the refusal is in the log
    } cases[] = {
        {"silent, another run holds the lock", Holder::holding, {_D("/S"), _D("/CURRENTUSER")}, 0, 8, false, 0, true},
        {"relaunched silent instance, another run holds the lock", Holder::holding,
         {_D("second"), _D("paramStr"), _D("version"), _D("user"), _D("environ"), _D("/S")}, 0, 8, false, 0, true},
        {"wizard, another run holds the lock", Holder::holding, {}, 0, 8, false, 1, false},
        {"wizard with switches, another run holds the lock", Holder::holding, {_D("/NOSTARTMENU")}, 0, 8, false, 1, false},
        {"the first process of a relaunch takes no lock", Holder::holding, {_D("/S")}, 1, 7, false, 0, false},
        {"silent, the holder was killed", Holder::killed, {_D("/S"), _D("/CURRENTUSER")}, 0, 0, true, 0, false},
        {"wizard, the holder was killed", Holder::killed, {}, 0, 0, true, 0, false},
        {"silent, nobody holds it", Holder::none, {_D("/S"), _D("/CURRENTUSER")}, 0, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(logFile.c_str());
        std::unique_ptr<OtherRun> other;
        if (c.holder != Holder::none) other = std::make_unique<OtherRun>(FakePlatform::testLockName);
        if (c.holder == Holder::killed) other->end(true);
        FakePlatform platform;
        platform.args = c.args;
        const bool silent = !c.args.empty() && c.args.back() != _D("/NOSTARTMENU");
        if (silent) platform.args.push_back(_D("\"/LOG=") + logFile + _D("\""));
        platform.admin = c.admin;
        platform.elevatedExitCode = 7;
        EXPECT_EQ(setupMain(platform), c.exitCode);
        const size_t runs = platform.setupLevels.size() + platform.silentLevels.size() + platform.switchedWizardLevels.size();
        EXPECT_EQ(runs, c.ran ? 1u : 0u);
        EXPECT_EQ(static_cast<int>(platform.messages.size()), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(platform.messages[0], stringResList[idRunInProgress]);
        }
        EXPECT_EQ(bytesOf(logFile).find(stringResList[idRunInProgress].toUtf8()) != std::string::npos, c.logged)
            << bytesOf(logFile);
        if (c.logged) {
            EXPECT_NE(bytesOf(logFile).find("vantrelDLSetup: exit code 8"), std::string::npos);
        }
    }
    // The refusal's own words, in both languages.
    EXPECT_EQ(stringResList[idRunInProgress], _D("another installation or removal of vantrelDL is in progress; nothing was done"));
    createStringResFor(0x0407);
    EXPECT_EQ(stringResList[idRunInProgress],
              _D("eine andere Installation oder Deinstallation von vantrelDL l\u00e4uft gerade; es wurde nichts getan"));
    createStringResFor(0x0409);
    testfiles::removeTree(root);
}

// The product's lock itself: a wait with a limit, for the run lock and for an uninstaller's
// copy still at work, and a killed holder's lock taken over.
TEST(RunLock, WaitsWithALimitForTheRunAndItsCleanUpAndTakesOverAKilledRunsLock)
{
    EXPECT_EQ(runLockName(), _D("Global\\Tarnwick IT Solutions LTD.vantrelDL.setup"));
    const wchar_t* name = L"Global\\vantrelDL.test_runLock.setup";
    {
        OtherRun other(name);
        const DWORD before = GetTickCount();
        TRunLock second(300, name);
        EXPECT_EQ(second.state(), TRunLock::State::busy);
        EXPECT_GE(GetTickCount() - before, 250u) << "it waited";
    }
    {
        OtherRun other(name);
        other.end(true);
        TRunLock next(300, name);
        EXPECT_EQ(next.state(), TRunLock::State::held);
        EXPECT_TRUE(next.wasAbandoned());
    }
    {
        // An uninstaller's copy still at work (the clean-up lock) keeps the next run waiting
        // too, and then it is not held; a killed copy's is taken over.
        OtherRun copy(cleanupLockName(name).c_str());
        TRunLock next(300, name);
        EXPECT_EQ(next.state(), TRunLock::State::busy);
        copy.end(true);
        TRunLock after(300, name);
        EXPECT_EQ(after.state(), TRunLock::State::held);
        std::thread([&] { EXPECT_TRUE(TCleanupLock(0, name).held()) << "passed through, not kept"; }).join();
    }
    {
        // Released when the holder ends: the next run gets it at once, then holds it.
        std::unique_ptr<TRunLock> first = std::make_unique<TRunLock>(0, name);
        ASSERT_TRUE(first->held());
        EXPECT_FALSE(first->wasAbandoned());
        bool otherGotIt = true;
        std::thread([&] { otherGotIt = TRunLock(0, name).held(); }).join();
        EXPECT_FALSE(otherGotIt);
        first.reset();
        std::thread([&] { otherGotIt = TRunLock(0, name).held(); }).join();
        EXPECT_TRUE(otherGotIt);
    }
}

// The platform is set up as an administrator who would otherwise be relaunched, so the zero counts
// and the empty trace show that the check for a running copy comes first.
TEST(Entry, RunningCopyEndsWithMinusOneBeforeAnythingElse)
{
    TraceRecorder trace;
    FakePlatform platform;
    platform.runningCopy = true;
    platform.admin = 1;
    EXPECT_EQ(setupMain(platform), -1);
    EXPECT_TRUE(platform.setupLevels.empty());
    EXPECT_EQ(platform.relaunches, 0);
    EXPECT_EQ(platform.elevationQueries, 0);
    EXPECT_TRUE(trace.lines.empty());
}

TEST(Entry, TracesAnAdministratorsFirstStart)
{
    TraceRecorder trace;
    FakePlatform platform;
    platform.args = {_D("/NOSTARTMENU")};
    platform.admin = 1;
    platform.relaunchAccepted = false;
    platform.elevatedRunStarts = false;
    setupMain(platform);
    const std::vector<UnicodeString> expected = {
        _D("---------------------------------------------------------------------------\n\n"),
        _D("_tWinMain(): start, ParamCount() = 1"),
        _D("_tWinMain():_tWinMain start, ParamStr( 0) = C:\\setup\\vantrelDLSetup.exe"),
        _D("_tWinMain():ENV_MUTEX does not exists -> first run"),
        _D("_tWinMain():call GetProcessElevation()"),
        _D("_tWinMain():GetProcessElevation() returned true"),
        _D("_tWinMain():call runElevated()"),
        _D("_tWinMain():runElevated() returned false"),
        _D("_tWinMain():call runSetup()"),
        _D("_tWinMain(): end"),
    };
    EXPECT_EQ(trace.lines, expected);
}

TEST(Entry, TracesTheRelaunchedInstance)
{
    TraceRecorder trace;
    FakePlatform platform;
    platform.args = {_D("second"), _D("paramStr"), _D("version"), _D("user"), _D("environ")};
    platform.admin = 1;
    platform.elevationType = TokenElevationTypeFull;
    setupMain(platform);
    ASSERT_EQ(trace.lines.size(), 2u + 5u + 3u);
    EXPECT_EQ(trace.lines[6], UnicodeString(_D("_tWinMain():_tWinMain start, ParamStr( 4) = user")));
    EXPECT_EQ(trace.lines[7], UnicodeString(_D("_tWinMain():ENV_MUTEX exists -> second run")));
    EXPECT_EQ(trace.lines[8], UnicodeString(_D("_tWinMain():call runSetup()")));
    EXPECT_EQ(platform.elevationQueries, 1) << "the marker is checked against the token";
}

// What GetProcessElevation can answer, and where a silent first start installs.
TEST(DirectRun, DecidedByTheTokenAlone)
{
    // The rows without a valid answer still carry administrator 1, once even with a full token, to
    // show that a failed query outranks both values. For an administrator only the filtered token
    // asks for a relaunch.
    struct Case {
        const char* name;
        int answerValid;
        TOKEN_ELEVATION_TYPE type;
        int isAdmin;
        SilentStart expected;
    } cases[] = {
        {"elevated prompt: full token", 1, TokenElevationTypeFull, 1, SilentStart::installHere},
        {"SYSTEM or UAC off: no split token, administrator", 1, TokenElevationTypeDefault, 1, SilentStart::installHere},
        {"administrator's filtered token", 1, TokenElevationTypeLimited, 1, SilentStart::relaunchElevated},
        {"standard user's filtered token", 1, TokenElevationTypeLimited, 0, SilentStart::asUser},
        {"standard user, no split token", 1, TokenElevationTypeDefault, 0, SilentStart::asUser},
        {"no answer from the token", 0, TokenElevationTypeFull, 1, SilentStart::asUser},
        {"no answer, filtered", 0, TokenElevationTypeLimited, 1, SilentStart::asUser},
    };
    for (const Case& c : cases) EXPECT_EQ(silentStartFor(c.answerValid, c.type, c.isAdmin), c.expected) << c.name;
}

// A silent start with a full administrator token installs for all users in its own
// process; the wizard still relaunches (its elevated instance is the one that shows), and
// a /CURRENTUSER run never asks the token.
TEST(DirectRun, SilentFullTokenInstallsWithoutRelaunch)
{
    struct Case {
        const char* name;
        std::vector<UnicodeString> args;
        TOKEN_ELEVATION_TYPE type;
        int relaunches, elevatedRuns;
        std::vector<int> silentLevels;
    } cases[] = {
        {"silent, elevated prompt", {_D("/S"), _D("/D=C:\\x")}, TokenElevationTypeFull, 0, 0, {1}},
        {"silent, SYSTEM", {_D("/S"), _D("/ALLUSERS")}, TokenElevationTypeDefault, 0, 0, {1}},
        {"silent, filtered token relaunches", {_D("/S")}, TokenElevationTypeLimited, 0, 1, {}},
        {"wizard, full token still relaunches", {}, TokenElevationTypeFull, 1, 0, {}},
        {"wizard with switches, full token still relaunches and waits", {_D("/NOSTARTMENU")}, TokenElevationTypeFull, 0, 1, {}},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.args = c.args;
        platform.admin = 1;
        platform.elevationType = c.type;
        EXPECT_EQ(setupMain(platform), 0) << c.name;
        EXPECT_EQ(platform.relaunches, c.relaunches) << c.name;
        EXPECT_EQ(static_cast<int>(platform.elevatedRuns.size()), c.elevatedRuns) << c.name;
        EXPECT_EQ(platform.silentLevels, c.silentLevels) << c.name;
    }
}

// An exception of the class library is shown with its text, a full stop added; anything else gives
// a message box with empty text. No exception may leave runShowingExceptions(), or the test would
// end at that call.
TEST(ExceptionBoundary, ShowsClassLibraryExceptionsAndSwallowsEverythingElse)
{
    ScriptedModalUI ui;
    runShowingExceptions([] { throw EFCreateError(_D("Cannot create file")); });
    runShowingExceptions([] { throw std::runtime_error("not ours"); });
    runShowingExceptions([] { throw 42; });
    // A run that returns normally shows nothing, so the four calls leave three messages.
    runShowingExceptions([] {});
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, UnicodeString(_D("Cannot create file.")));
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_TRUE(ui.messages[1].text.IsEmpty());
    EXPECT_TRUE(ui.messages[2].text.IsEmpty());
}

TEST(RunSetup, CreatesTheWizardWithTheLevelBeforeItIsShown)
{
    TraceRecorder trace;
    createStringResFor(0x0409);
    // The loop ends at once; the form has been created and shown by then.
    PostQuitMessage(0);
    runSetup(privAllUsers);
    // ASSERT instead of EXPECT, since the checks below read through this pointer. The form still
    // exists after runSetup() has returned.
    ASSERT_NE(mainDlg, nullptr);
    EXPECT_EQ(Application->MainForm(), mainDlg);
    EXPECT_EQ(mainDlg->privilegeLevel, privAllUsers);
    // The box follows the level given to runSetup(), not a default of the form.
    EXPECT_TRUE(mainDlg->cbInstallForAllUsers->Checked());
    EXPECT_EQ(mainDlg->edProgramPath->Text(), getProgramPath());
    // privAllUsers is traced as 1, the same value that the level tables above expect for an
    // installation for all users.
    EXPECT_EQ(trace.lines.front(), UnicodeString(_D("runSetup(): start, privileges = 1")));
    EXPECT_EQ(trace.lines.back(), UnicodeString(_D("runSetup(): end")));
}
