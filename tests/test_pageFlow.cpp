// The wizard's page flow, driven through its buttons' own messages.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "startup/procInfo.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/folders.h"
#include "wizard/mainDlg.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <memory>

namespace {

using testfiles::removeTree;
using testfiles::unixFolderFromEnv;

// Ends every process started from `folder` (the installed application of a test).
int endProcessesFrom(const UnicodeString& exe)
{
    int ended = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, ExtractFileName(exe).c_str()) != 0) continue;
        HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!p) continue;
        TerminateProcess(p, 0);
        WaitForSingleObject(p, 5000);
        CloseHandle(p);
        ++ended;
    }
    CloseHandle(snapshot);
    return ended;
}

// Ends the processes from `exe` once one shows in the process list: a process that Wine
// has just started may not yet carry its image's name. 0 when none came within `seconds`.
int endProcessesFromWithin(const UnicodeString& exe, int seconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        int ended = endProcessesFrom(exe);
        if (ended > 0 || GetTickCount() - start >= static_cast<DWORD>(seconds) * 1000) return ended;
        Sleep(20);
    }
}

class PageFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        createStringResFor(0x0409);
        root = testfiles::scratchFolder(L"page flow");
    }
    void TearDown() override
    {
        dlg.reset();
        removeTree(root);
        for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAMS, CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_PROGRAMS})
            removeTree(getSystemPath(csidl) + _D("Tarnwick IT Solutions LTD"));
        for (int csidl : {CSIDL_DESKTOP, CSIDL_COMMON_DESKTOPDIRECTORY}) DeleteFile(getSystemPath(csidl) + _D("vantrelDL.lnk"));
    }
    void open(privileges level)
    {
        dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->privilegeLevel = level;
        dlg->Show();
    }
    static void click(TWinControl* control) { SendMessageW(control->Handle(), BM_CLICK, 0, 0); }
    static bool shown(TWinControl* control) { return IsWindowVisible(control->Handle()) != FALSE; }
    static bool enabled(TWinControl* control) { return IsWindowEnabled(control->Handle()) != FALSE; }
    void toSecondPage(privileges level)
    {
        open(level);
        click(dlg->cbAgree);
        click(dlg->btnOK);
        ASSERT_EQ(dlg->currentStep, 2);
    }

    UnicodeString root;
    std::unique_ptr<TmainDlg> dlg;
    ScriptedModalUI ui;
};

}  // namespace

TEST_F(PageFlow, ContinueAndBackBetweenTheTwoPages)
{
    for (privileges level : {privNormalUser, privAllUsers}) {
        SCOPED_TRACE(level);
        toSecondPage(level);
        EXPECT_EQ(dlg->btnOK->Caption(), UnicodeString(_D("install")));
        EXPECT_TRUE(shown(dlg->btnBack) && enabled(dlg->btnBack));
        EXPECT_FALSE(shown(dlg->Memo1));
        EXPECT_TRUE(shown(dlg->edProgramPath) && enabled(dlg->edProgramPath));
        EXPECT_EQ(enabled(dlg->cbInstallForAllUsers), level == privAllUsers);
        EXPECT_EQ(dlg->cbInstallForAllUsers->Checked(), level == privAllUsers);

        click(dlg->btnBack);
        EXPECT_EQ(dlg->currentStep, 1);
        EXPECT_EQ(dlg->btnOK->Caption(), UnicodeString(_D("continue")));
        EXPECT_FALSE(shown(dlg->btnBack));
        EXPECT_TRUE(shown(dlg->Memo1));
        EXPECT_TRUE(dlg->cbAgree->Checked()) << "back leaves the agreement as it was";
        EXPECT_TRUE(enabled(dlg->btnOK));
    }
}

TEST_F(PageFlow, InstallThenBackThenInstallAgain)
{
    toSecondPage(privNormalUser);
    dlg->edProgramPath->SetText(root + _D("target"));
    click(dlg->btnOK);
    ASSERT_EQ(dlg->currentStep, 3);
    UnicodeString program = root + _D("target\\Tarnwick IT Solutions LTD\\vantrelDL\\");
    EXPECT_EQ(dlg->programPath, program);
    EXPECT_TRUE(FileExists(program + _D("vantrelDL.exe")));
    EXPECT_EQ(dlg->btnOK->Caption(), UnicodeString(_D("finish")));
    for (TWinControl* c : {static_cast<TWinControl*>(dlg->edProgramPath), static_cast<TWinControl*>(dlg->cbCreateDesktopIcon),
                           static_cast<TWinControl*>(dlg->cbInstallForAllUsers), static_cast<TWinControl*>(dlg->cbStartProgAfterInstall)})
        EXPECT_FALSE(enabled(c)) << c->Name;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[29]);

    dlg->errorCount = 3;
    click(dlg->btnBack);
    EXPECT_EQ(dlg->currentStep, 2);
    EXPECT_EQ(dlg->errorCount, 0);
    EXPECT_TRUE(dlg->Memo2->Text().IsEmpty());
    EXPECT_TRUE(enabled(dlg->edProgramPath));
    EXPECT_FALSE(enabled(dlg->cbInstallForAllUsers));
    EXPECT_EQ(dlg->btnOK->Caption(), UnicodeString(_D("install")));

    click(dlg->btnOK);
    EXPECT_EQ(dlg->currentStep, 3);
    EXPECT_EQ(dlg->Memo2->Lines()->Get(0), _D("creating file : ") + program + _D("vantrelDLUninst.exe"));
}

TEST_F(PageFlow, FinishStartsTheInstalledProgramOnlyWhenAsked)
{
    toSecondPage(privNormalUser);
    dlg->edProgramPath->SetText(root);
    click(dlg->btnOK);
    ASSERT_EQ(dlg->currentStep, 3);
    UnicodeString exe = dlg->programPath + _D("vantrelDL.exe");

    // Unchecked: the wizard closes and nothing starts.
    // (The window is shown again without Show(), which would run FormShow once more.)
    auto showAgain = [this] { ShowWindow(dlg->Handle(), SW_SHOW); };
    dlg->cbStartProgAfterInstall->SetEnabled(true);
    dlg->cbStartProgAfterInstall->SetChecked(false);
    click(dlg->btnOK);
    EXPECT_FALSE(dlg->Visible());
    EXPECT_EQ(endProcessesFrom(exe), 0);

    // Checked: the installed program starts and the wizard closes.
    dlg->cbStartProgAfterInstall->SetChecked(true);
    showAgain();
    click(dlg->btnOK);
    EXPECT_FALSE(dlg->Visible());
    EXPECT_EQ(endProcessesFromWithin(exe, 60), 1);

    // The program is gone: the user is told and the wizard stays at "finish".
    showAgain();
    ASSERT_TRUE(DeleteFile(exe));
    click(dlg->btnOK);
    EXPECT_TRUE(dlg->Visible());
    EXPECT_EQ(dlg->currentStep, 3);
    EXPECT_EQ(ui.messages.back().text, stringResList[16]);
}

TEST_F(PageFlow, AProgramFolderThatCannotBeCreatedStopsAtTheSecondPage)
{
    toSecondPage(privNormalUser);
    ASSERT_TRUE(fileio::writeAll(root + _D("a file"), "x"));
    dlg->edProgramPath->SetText(root + _D("a file"));
    click(dlg->btnOK);
    EXPECT_EQ(dlg->currentStep, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[14]);
    EXPECT_TRUE(enabled(dlg->edProgramPath));
}

TEST_F(PageFlow, TheFreeSpaceGate)
{
    open(privNormalUser);
    click(dlg->cbAgree);
    // A drive that does not exist cannot be asked: the gate passes.
    dlg->edProgramPath->SetText(_D("P:\\nowhere\\"));
    EXPECT_TRUE(dlg->chkFreeDiskSpace(20));
    EXPECT_TRUE(ui.messages.empty());

    UnicodeString fixtures = unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "no small disk on this machine";
    // Drive Q: is a disk of 256 KB.
    dlg->edProgramPath->SetText(_D("Q:\\"));
    click(dlg->btnOK);
    EXPECT_EQ(dlg->currentStep, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    double free = getFreeDiskSpace(L"Q:\\");
    EXPECT_EQ(ui.messages[0].text, stringResList[12] + FloatToStrF(free, ffFixed, 3, 2));
    EXPECT_EQ(ui.messages[0].text.Pos(_D("insufficient disk space available, 20 MB needed, available disk space : 0.")), 1);
}

TEST_F(PageFlow, TheFolderDialogStartsAtTheNearestExistingFolder)
{
    toSecondPage(privNormalUser);
    ASSERT_TRUE(ForceDirectories(root + _D("a")));
    dlg->edProgramPath->SetText(root + _D("a\\b\\c"));
    ui.folderAnswers.push_back(root + _D("chosen"));
    click(dlg->btnGetInstallFolder);
    ASSERT_EQ(ui.folderRequests.size(), 1u);
    EXPECT_EQ(ui.folderRequests[0].startFolder, root + _D("a\\"));
    EXPECT_EQ(ui.folderRequests[0].caption, stringResList[18]);
    EXPECT_EQ(ui.folderRequests[0].options, 47u);
    EXPECT_EQ(dlg->edProgramPath->Text(), root + _D("chosen\\"));
    EXPECT_EQ(dlg->FormStyle(), fsStayOnTop);

    // Cancelled: the typed folder stays.
    ui.folderAnswers.push_back(UnicodeString());
    click(dlg->btnGetInstallFolder);
    EXPECT_EQ(dlg->edProgramPath->Text(), root + _D("chosen\\"));

    // A folder on a drive that does not exist ends the walk without hanging.
    dlg->edProgramPath->SetText(_D("P:\\x\\y"));
    ui.folderAnswers.push_back(UnicodeString());
    click(dlg->btnGetInstallFolder);
    EXPECT_EQ(ui.folderRequests.size(), 3u);
}

TEST_F(PageFlow, AFailedInstallationEndsTheProgram)
{
    toSecondPage(privNormalUser);
    dlg->edProgramPath->SetText(root);
    UnicodeString program = root + _D("Tarnwick IT Solutions LTD\\vantrelDL\\");
    // A folder of the first temporary's name is in the way: the run stops before it begins.
    ASSERT_TRUE(ForceDirectories(program + _D("vantrelDLUninst.exe.zip")));
    click(dlg->btnOK);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, stringResList[28]);
    EXPECT_EQ(ui.messages[1].text, stringResList[idInstallFailedInTheWay]);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(dlg->currentStep, 3);
}

TEST_F(PageFlow, CancelClosesAtEveryStepWithoutAQuestion)
{
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        open(privNormalUser);
        if (step >= 2) {
            click(dlg->cbAgree);
            click(dlg->btnOK);
        }
        if (step == 3) {
            dlg->edProgramPath->SetText(root + _D("cancel ") + UnicodeString(step));
            click(dlg->btnOK);
        }
        ASSERT_EQ(dlg->currentStep, step);
        size_t messages = ui.messages.size();
        click(dlg->btnCancel);
        EXPECT_FALSE(dlg->Visible());
        EXPECT_EQ(ui.messages.size(), messages) << "no confirmation question";
    }
}
