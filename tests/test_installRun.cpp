// The installation run on a real wizard form: what lands on the Wine drive, what the
// progress memo and the summary say, and the edge cases of options and failures.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "payload/payloadTable.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"
#include "winutil/folders.h"
#include "winutil/shortcut.h"
#include "winutil/installedProgramEntry.h"
#include "wizard/mainDlg.h"
#include "wizard/silentRun.h"

#include <shlobj.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testfiles::payloadInput;
using testfiles::readAll;
using testfiles::removeTree;

// An independent reader: the profile API itself.
UnicodeString profileValue(const UnicodeString& file, const wchar_t* key)
{
    // A key or file that is absent gives "<missing>", so a test can tell it from a key that is
    // present with an empty value.
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(L"defaults", key, L"<missing>", buffer, 1024, file.c_str());
    return UnicodeString(buffer);
}

// Every file below a folder, for "nothing was written elsewhere".
void listFiles(const UnicodeString& dir, std::set<std::wstring>& out)
{
    // Paths are stored whole and in lower case, because Windows file names ignore case while the
    // set and the later prefix test compare exactly.
    testfiles::walkTree(dir, [&](const UnicodeString& relative, const FolderEntry&) {
        out.insert((IncludeTrailingPathDelimiter(dir) + relative).LowerCase().str());
    });
}

// Ends in a separator, so it can stand between a system path and a name; where a folder is
// expected without one, the tests strip it.
const UnicodeString company = _D("Tarnwick IT Solutions LTD\\");

// The cases below fill this by position, so the order of the fields matters: desktop, startMenu,
// allUsersBox, startAfter, level.
struct Options {
    bool desktop = true, startMenu = true, allUsersBox = true, startAfter = true;
    privileges level = privNormalUser;
};

// Drives a real form through unzipFiles() directly, without clicking through its pages. Message
// boxes are recorded in ui, while the files and links land in the real user and common folders,
// which is why these are emptied before and after each test.
class InstallRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        createStringResFor(0x0409);
        installRoot = testfiles::scratchFolder(L"install run");
        programFolder = installRoot + company + _D("vantrelDL\\");
        // Made here and not by the run, so a failed run leaves it out of the folders it removes
        // again.
        ASSERT_TRUE(ForceDirectories(programFolder));
        // Links or folders left by an interrupted earlier run would otherwise satisfy the checks
        // for existence, or fail those for absence.
        cleanInstalledPlaces();
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, which would take ui away before the form;
        // resetting here ends the form while ui still exists.
        dlg.reset();
        removeTree(installRoot);
        cleanInstalledPlaces();
    }
    void cleanInstalledPlaces()
    {
        // Covers both the current user's and the common folders, since the options decide which of
        // them a run uses.
        for (int csidl : {CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS})
            removeTree(getSystemPath(csidl) + company);
        for (int csidl : {CSIDL_DESKTOP, CSIDL_COMMON_DESKTOPDIRECTORY}) DeleteFile(getSystemPath(csidl) + _D("vantrelDL.lnk"));
    }
    // Builds a fresh form for each call, so errorCount and the memo start anew. The payload is
    // handed over as a pointer, so a caller's own table has to outlive the run.
    bool run(const Options& o, const PayloadFile* payload = payloadFiles)
    {
        dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->payload = payload;
        dlg->privilegeLevel = o.level;
        dlg->edProgramPath->SetText(ExcludeTrailingPathDelimiter(installRoot));  // no trailing separator typed
        dlg->cbCreateDesktopIcon->SetChecked(o.desktop);
        dlg->cbCreateStartMenuItem->SetChecked(o.startMenu);
        dlg->cbInstallForAllUsers->SetChecked(o.allUsersBox);
        dlg->cbStartProgAfterInstall->SetChecked(o.startAfter);
        return dlg->unzipFiles();
    }
    std::vector<UnicodeString> memoLines() { return testfiles::linesOf(*dlg->Memo2->Lines()); }

    UnicodeString installRoot, programFolder;
    std::unique_ptr<TmainDlg> dlg;
    ScriptedModalUI ui;
};

}  // namespace

TEST_F(InstallRun, InstallsEverythingForTheCurrentUser)
{
    // Taken after SetUp has cleaned up, so what the run creates shows up as the difference between
    // this set and the one read afterwards.
    std::set<std::wstring> before;
    for (const wchar_t* root : {L"C:\\users", L"C:\\ProgramData"}) listFiles(root, before);

    // The default options tick the all-users box but keep the level at privNormalUser. The box
    // then has no effect, hence ALLUSERS=0 and the current user's folders below.
    ASSERT_TRUE(run(Options{}));
    // The folder was typed without a final separator, so this also checks that the form adds it
    // before the company and program folders.
    EXPECT_EQ(dlg->programPath, programFolder);
    EXPECT_EQ(dlg->errorCount, 0);

    // The payload, byte for byte, and no stream file left.
    for (int i = 0; i < payloadFileCount; ++i) {
        UnicodeString name = payloadFiles[i].fileName;
        EXPECT_EQ(readAll(programFolder + name), readAll(payloadInput(name))) << name;
        EXPECT_FALSE(FileExists(programFolder + name + _D(".zip"))) << name;
    }
    EXPECT_EQ(readAll(programFolder + _D("vantrelDL.ini")), "[PREFERENCES]\r\nALLUSERS=0\r\n");

    UnicodeString dataFolder = getLocalUserDocumentsPath() + company + _D("vantrelDL\\");
    // Kept without a final separator, as the link paths below add their own; the value in
    // unInstall.ini does carry one.
    UnicodeString startMenu = getSystemPath(CSIDL_PROGRAMS) + company + _D("vantrelDL");
    UnicodeString desktopLink = getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk");
    EXPECT_TRUE(DirectoryExists(dataFolder));

    UnicodeString uninstallIni = programFolder + _D("unInstall.ini");
    EXPECT_EQ(profileValue(uninstallIni, L"documentsPath"), dataFolder);
    EXPECT_EQ(profileValue(uninstallIni, L"programPath"), programFolder);
    EXPECT_EQ(profileValue(uninstallIni, L"startMenuPath"), startMenu + _D("\\"));
    EXPECT_EQ(profileValue(uninstallIni, L"desktopIcon"), desktopLink);
    // The keys in the order written.
    std::string ini = readAll(uninstallIni);
    // A key that is not found gives npos, the largest size_t. The strictly rising order together
    // with d != npos therefore proves that all four keys are present.
    size_t a = ini.find("documentsPath="), b = ini.find("programPath="), c = ini.find("startMenuPath="),
           d = ini.find("desktopIcon=");
    EXPECT_TRUE(ini.find("[defaults]") == 0 && a < b && b < c && c < d && d != std::string::npos) << ini;

    // The three links.
    TWinShortCut shortcuts;
    struct Link {
        UnicodeString path, target, workingFolder;
    } links[] = {
        {desktopLink, programFolder + _D("vantrelDL.exe"), programFolder},
        {startMenu + _D("\\vantrelDL.lnk"), programFolder + _D("vantrelDL.exe"), programFolder},
        {startMenu + _D("\\uninstall.lnk"), programFolder + _D("vantrelDLUninst.exe"), _D("c:\\")},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.path.toUtf8());
        // A new configuration for each link, so that no value read from the previous one can make
        // a check pass.
        TShortcutCfg cfg;
        ASSERT_TRUE(shortcuts.ReadShortcut(cfg, l.path));
        EXPECT_TRUE(SameText(cfg.target, l.target));
        EXPECT_TRUE(SameText(cfg.iconFile, l.target));
        EXPECT_EQ(cfg.iconIndex, 0);
        // Separators are stripped from both sides, so the check does not depend on whether the
        // link stores the folder with one.
        EXPECT_TRUE(SameText(ExcludeTrailingPathDelimiter(cfg.workingFolder), ExcludeTrailingPathDelimiter(l.workingFolder)));
        EXPECT_EQ(cfg.description, UnicodeString(_D("Tarnwick IT Solutions LTD vantrelDL vantrel downloader program")));
        // The low byte 0x77 is the key code of F8; the high byte 0x03 combines the Shift flag 1
        // and the Ctrl flag 2.
        EXPECT_EQ(cfg.hotKey, 0x0377);  // Ctrl+Shift+F8
        EXPECT_TRUE(cfg.arguments.IsEmpty());
        EXPECT_EQ(cfg.showCmd, SW_SHOWNORMAL);
    }

    // The memo, in order, and the summary.
    std::vector<UnicodeString> expected;
    // Two lines for each payload file and two for the preference file, so 2 * payloadFileCount + 2
    // in all. The links and unInstall.ini add no lines, and the comparison of whole lists would
    // show any extra one.
    for (int i = 0; i < payloadFileCount; ++i) {
        expected.push_back(_D("creating file : ") + programFolder + payloadFiles[i].fileName);
        expected.push_back(_D("---> ok"));
    }
    expected.push_back(_D("creating file : ") + programFolder + _D("vantrelDL.ini"));
    expected.push_back(_D("---> ok"));
    EXPECT_EQ(memoLines(), expected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[29]);
    EXPECT_EQ(ui.messages[0].type, mtInformation);

    // Nothing was written outside the folders that the run names.
    std::set<std::wstring> after;
    for (const wchar_t* root : {L"C:\\users", L"C:\\ProgramData"}) listFiles(root, after);
    // (The temporary folder is left out: other test programs work there at the same time.)
    std::vector<UnicodeString> allowed = {getTempPathName(), installRoot, dataFolder, startMenu, desktopLink,
                                         getLocalUserDocumentsPath() + company, getSystemPath(CSIDL_PROGRAMS) + company};
    for (const auto& f : after) {
        // Only new paths are judged; files that were there before the run are passed over.
        if (before.count(f)) continue;
        UnicodeString file(f.c_str());
        bool inside = false;
        for (const auto& place : allowed) {
            UnicodeString p = ExcludeTrailingPathDelimiter(place).LowerCase();
            // Pos counts from 1, so 1 means that the path begins with the folder. The added
            // separator keeps a sibling such as "vantrelDL2" from counting as inside "vantrelDL";
            // the equality serves desktopLink, which is a file.
            inside = inside || file == p || file.Pos(p + _D("\\")) == 1;
        }
        EXPECT_TRUE(inside) << "written outside the installation: " << file;
    }
}

TEST_F(InstallRun, OptionsDecideFoldersLinksAndPreference)
{
    // The common folders are expected only in the first case, where the box is ticked and the
    // level is privAllUsers. The second case lacks the level, the fourth the box and the third
    // both, and each falls back to the current user's folders.
    struct Case {
        const char* name;
        Options options;
        const char* preference;
        int dataCsidl, menuCsidl, desktopCsidl;
    } cases[] = {
        {"all users, level 1", {true, true, true, true, privAllUsers}, "ALLUSERS=1", CSIDL_COMMON_DOCUMENTS,
         CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY},
        {"all-users box at level 0", {true, true, true, true, privNormalUser}, "ALLUSERS=0", CSIDL_PERSONAL,
         CSIDL_PROGRAMS, CSIDL_DESKTOP},
        {"no start-menu item", {true, false, false, true, privNormalUser}, "ALLUSERS=0", CSIDL_PERSONAL,
         CSIDL_PROGRAMS, CSIDL_DESKTOP},
        {"no desktop icon", {false, true, false, true, privAllUsers}, "ALLUSERS=0", CSIDL_PERSONAL, CSIDL_PROGRAMS,
         CSIDL_DESKTOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the links of the second case would still be in the start menu when the
        // third expects none. The program folder is not emptied, so each later case installs over
        // the files of the one before.
        cleanInstalledPlaces();
        ui.messages.clear();
        ASSERT_TRUE(run(c.options));
        EXPECT_EQ(readAll(programFolder + _D("vantrelDL.ini")), std::string("[PREFERENCES]\r\n") + c.preference + "\r\n");
        UnicodeString dataFolder = getSystemPath(c.dataCsidl) + company + _D("vantrelDL\\");
        UnicodeString startMenu = getSystemPath(c.menuCsidl) + company + _D("vantrelDL");
        UnicodeString desktopLink = getSystemPath(c.desktopCsidl) + _D("vantrelDL.lnk");
        UnicodeString ini = programFolder + _D("unInstall.ini");
        EXPECT_TRUE(DirectoryExists(dataFolder));
        EXPECT_TRUE(DirectoryExists(startMenu)) << "created whether or not a start-menu item was asked for";
        EXPECT_EQ(profileValue(ini, L"documentsPath"), dataFolder);
        EXPECT_EQ(profileValue(ini, L"desktopIcon"), desktopLink) << "written whether or not the link was asked for";
        EXPECT_EQ(FileExists(desktopLink), c.options.desktop);
        EXPECT_EQ(FileExists(startMenu + _D("\\vantrelDL.lnk")), c.options.startMenu);
        EXPECT_EQ(FileExists(startMenu + _D("\\uninstall.lnk")), c.options.startMenu);
        // Without a start-menu item the value is a lone "\", although the start-menu folder itself
        // was created.
        EXPECT_EQ(profileValue(ini, L"startMenuPath"), c.options.startMenu ? startMenu + _D("\\") : UnicodeString(_D("\\")));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, stringResList[29]);
    }
}

TEST_F(InstallRun, AFailedExtractionStopsBeforeThePreferencesLinksAndDescriptionAndUndoesTheRun)
{
    // The third stream is no zlib stream: its extraction fails.
    UnicodeString third = UnicodeString(payloadFiles[2].fileName);
    std::vector<PayloadFile> payload(payloadFiles, payloadFiles + payloadFileCount);
    static unsigned char broken[] = "no zlib stream";
    static unsigned char* brokenChunks[] = {broken};
    payload[2].chunks = brokenChunks;
    payload[2].numChunks = 1;
    payload[2].chunkSize = payload[2].lastChunkSize = sizeof broken - 1;
    EXPECT_FALSE(run(Options{}, payload.data()));
    // The files extracted before and the third's temporary and stream file are removed
    // again, and so are the folders the run made.
    for (int i = 0; i < payloadFileCount; ++i) EXPECT_FALSE(FileExists(programFolder + payloadFiles[i].fileName));
    EXPECT_FALSE(FileExists(programFolder + third + _D(".zip")));
    EXPECT_FALSE(DirectoryExists(getLocalUserDocumentsPath() + company));
    EXPECT_FALSE(DirectoryExists(getSystemPath(CSIDL_PROGRAMS) + company));
    std::vector<UnicodeString> lines = memoLines();
    ASSERT_GE(lines.size(), 9u);
    std::vector<UnicodeString> tail(lines.end() - 9, lines.end());
    std::vector<UnicodeString> undo = {
        stringResList[47],
        stringResList[49] + programFolder + payloadFiles[1].fileName,
        stringResList[49] + programFolder + payloadFiles[0].fileName,
        stringResList[49] + programFolder + third + _D(".new"),
        stringResList[49] + programFolder + third + _D(".zip"),
        stringResList[49] + getSystemPath(CSIDL_PROGRAMS) + company + _D("vantrelDL"),
        stringResList[49] + getSystemPath(CSIDL_PROGRAMS) + ExcludeTrailingPathDelimiter(company),
        stringResList[49] + getLocalUserDocumentsPath() + company + _D("vantrelDL"),
        stringResList[49] + getLocalUserDocumentsPath() + ExcludeTrailingPathDelimiter(company),
    };
    EXPECT_EQ(tail, undo);
    EXPECT_FALSE(FileExists(programFolder + _D("vantrelDL.ini")));
    EXPECT_FALSE(FileExists(programFolder + _D("unInstall.ini")));
    EXPECT_FALSE(FileExists(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk")));
    EXPECT_FALSE(FileExists(getSystemPath(CSIDL_PROGRAMS) + company + _D("vantrelDL\\vantrelDL.lnk")));
    EXPECT_EQ(dlg->errorCount, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[28]);
}

TEST_F(InstallRun, APreferenceFileThatCannotBeWrittenIsCountedAndTheRunGoesOn)
{
    // Another program holds the old preference file open and lets nobody write it.
    TStringList old;
    old.Add(_D("[PREFERENCES]"));
    old.SaveToFile(programFolder + _D("vantrelDL.ini"));
    // Sharing is limited to reading, so any attempt to open the file for writing or to delete it
    // fails while this handle is open.
    HANDLE held = CreateFileW((programFolder + _D("vantrelDL.ini")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    bool result = run(Options{});
    // Closed before the first check, because TearDown could not delete the file while it is held.
    CloseHandle(held);
    // The result tells whether the run got to its end, not whether it was free of errors: here it
    // is true with an errorCount of 1, and the summary is text 28 instead of 29.
    EXPECT_TRUE(result);
    EXPECT_EQ(dlg->errorCount, 1);
    std::vector<UnicodeString> lines = memoLines();
    EXPECT_EQ(lines.back(), UnicodeString(_D("unable to create file :")));
    EXPECT_TRUE(FileExists(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk")));
    EXPECT_NE(profileValue(programFolder + _D("unInstall.ini"), L"programPath"), UnicodeString(_D("<missing>")));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    // Only the beginning is compared; what follows the line break is left open.
    EXPECT_EQ(ui.messages[0].text.Pos(stringResList[23] + programFolder + _D("vantrelDL.ini\n")), 1);
    EXPECT_EQ(ui.messages[1].text, stringResList[28]);
}

TEST_F(InstallRun, CreateDirReportsAFolderThatCannotBeMade)
{
    dlg = std::make_unique<TmainDlg>(nullptr);
    // An empty name counts as an error but shows no message, so the next failure brings errorCount
    // to 2 with just one message.
    EXPECT_FALSE(dlg->createDir(UnicodeString()));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dlg->errorCount, 1);
    // A file stands where a parent folder should be.
    ASSERT_TRUE(fileio::writeAll(installRoot + _D("plain file"), "x"));
    UnicodeString impossible = installRoot + _D("plain file\\sub");
    EXPECT_FALSE(dlg->createDir(impossible));
    EXPECT_EQ(dlg->errorCount, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[19] + impossible + stringResList[20]);
    // Neither a nor b exists yet, so this shows that missing parent folders are created as well.
    EXPECT_TRUE(dlg->createDir(installRoot + _D("a\\b\\c")));
    EXPECT_TRUE(DirectoryExists(installRoot + _D("a\\b\\c")));
}

namespace {
// Counts the windows this thread creates while it lives.
class WindowCreationCounter {
public:
    // The hook is limited to the calling thread, so windows made by other threads are not counted.
    WindowCreationCounter() : hook_(SetWindowsHookExW(WH_CBT, onEvent, nullptr, GetCurrentThreadId())) { created = 0; }
    ~WindowCreationCounter() { UnhookWindowsHookEx(hook_); }
    bool hooked() const { return hook_ != nullptr; }
    // Static because Windows calls onEvent without an object. All counters share it and each new
    // one sets it back to 0, so only one should live at a time.
    static inline int created = 0;

private:
    static LRESULT CALLBACK onEvent(int code, WPARAM wParam, LPARAM lParam)
    {
        // Windows sends this code when a window is about to be created, so even one that is
        // destroyed at once is counted.
        if (code == HCBT_CREATEWND) ++created;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
};
}  // namespace

// A silent installation makes no window at all, not even COM's hidden one, and still
// installs everything with its links; the thread is left without an apartment.
TEST_F(InstallRun, SilentInstallationMakesNoWindow)
{
    SilentInstallRequest request;
    request.folderGiven = true;
    request.folder = ExcludeTrailingPathDelimiter(installRoot);
    std::vector<UnicodeString> logged;
    TmainDlg::InstallOutcome outcome;
    {
        WindowCreationCounter counter;
        // Without a working hook the count would stay 0 and the test would pass without having
        // observed anything.
        ASSERT_TRUE(counter.hooked());
        outcome = runSilentInstall(request, [&](bool, const UnicodeString& line) { logged.push_back(line); });
        EXPECT_EQ(WindowCreationCounter::created, 0);
    }
    // TearDown clears folders and links only, so the entry for this program folder is removed
    // here, ahead of the checks.
    removeInstalledProgramEntry(EntryScope::CurrentUser, programFolder);
    EXPECT_EQ(outcome, TmainDlg::InstallOutcome::completed);
    for (int i = 0; i < payloadFileCount; ++i)
        EXPECT_TRUE(FileExists(programFolder + payloadFiles[i].fileName)) << payloadFiles[i].fileName;
    EXPECT_TRUE(FileExists(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk")));
    EXPECT_TRUE(FileExists(getSystemPath(CSIDL_PROGRAMS) + company + _D("vantrelDL\\vantrelDL.lnk")));
    EXPECT_FALSE(logged.empty());
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // This is what COM answers on a thread where it is not initialized; a CoInitializeEx left
    // unbalanced by the run would make the call succeed instead.
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
}
