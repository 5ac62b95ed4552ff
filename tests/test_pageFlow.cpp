// The wizard's page flow, driven through its buttons' own messages.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "winutil/procInfo.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"
#include "winutil/folders.h"
#include "wizard/mainDlg.h"
#include "wizard/installRun.h"

#include "WinHandle.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testfiles::removeTree;
using testfiles::unixFolderFromEnv;

// Ends every process started from `exe` (the installed application of a test). A program of
// the same name elsewhere is another test program's (they share the prefix) and goes on.
int endProcessesFrom(const UnicodeString& exe)
{
    int ended = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, ExtractFileName(exe).c_str()) != 0) continue;
        HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               entry.th32ProcessID);
        if (!p) continue;
        wchar_t image[MAX_PATH * 2] = {};
        DWORD length = MAX_PATH * 2;
        if (!QueryFullProcessImageNameW(p, 0, image, &length) || !SameText(UnicodeString(image), exe)) {
            CloseHandle(p);
            continue;
        }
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

namespace {

// The files below `folder` with a digest of each one's content, by full path.
void snapshot(const UnicodeString& folder, std::map<std::wstring, size_t>& out)
{
    for (const auto& file : testfiles::snapshotTree(folder))
        out[IncludeTrailingPathDelimiter(folder).str() + file.first] = std::hash<std::string>()(file.second);
}

// What an installation may change: the scratch folder, the data and start-menu folders.
std::map<std::wstring, size_t> machineState(const UnicodeString& root)
{
    std::map<std::wstring, size_t> state;
    snapshot(root, state);
    for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAMS}) snapshot(getSystemPath(csidl) + _D("Tarnwick IT Solutions LTD\\"), state);
    UnicodeString link = getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk");
    if (FileExists(link)) state[link.c_str()] = 1;
    return state;
}

int lineCount(const std::wstring& text)
{
    if (text.empty()) return 0;
    int lines = 1;
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
    return lines;
}

// A window on a thread that does nothing else: how fast any window of this machine can
// answer just now, busy as the machine may be.
class IdleWindow {
public:
    IdleWindow()
    {
        thread_ = std::thread([this] {
            window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            SetEvent(ready_.get());
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            DestroyWindow(window_);
        });
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~IdleWindow()
    {
        PostMessageW(window_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND handle() const { return window_; }

private:
    unique_handle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HWND window_ = nullptr;
    std::thread thread_;
};

// Watches the wizard from another thread while the run, held at the start of each payload
// file until the watcher has looked, writes its files: how long the window takes to answer
// (beyond what an idle window takes), how many lines the memo shows at each file, and
// "cancel" (or closing the window) at one of them.
class RunWatcher {
public:
    enum class Stop { none, cancelButton, closeWindow };
    RunWatcher(TmainDlg& dlg, int stopAt, Stop how) : dlg_(dlg), stopAt_(stopAt), how_(how)
    {
        dlg.beforePayloadFile = [this](int index) {
            // On the run's thread: tell the watcher which file comes, wait until it has looked.
            index_ = index;
            SetEvent(fileComes_.get());
            if (WaitForSingleObject(go_.get(), 10000) != WAIT_OBJECT_0) timedOut_ = true;
        };
        thread_ = std::thread([this] {
            watch();
            SetEvent(finished_.get());
        });
    }
    // Ends the watching; the window thread answers what is still on its way meanwhile.
    void stop()
    {
        if (!thread_.joinable()) return;
        done_ = true;
        SetEvent(fileComes_.get());
        HANDLE finished = finished_.get();
        while (MsgWaitForMultipleObjects(1, &finished, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
            Application->ProcessMessages();
        thread_.join();
        dlg_.beforePayloadFile = nullptr;
    }
    ~RunWatcher() { stop(); }

    std::vector<int> filesSeen;   // the index of each file the run came to
    std::vector<int> memoLines;   // the memo's lines when it came there
    long slowestAnswer = 0;       // milliseconds beyond the idle window's answer, all the run
    int slowestAt = -2;           // the file the run was at then (-1: before the first)
    long slowestAtFiles = 0;      // the same when the run comes to a file
    int answers = 0;
    bool shownAfterClose = false;  // the window, right after it was closed during the run
    std::atomic<bool> timedOut_{false};

private:
    DWORD answerTime(HWND window)
    {
        DWORD start = GetTickCount();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result)) timedOut_ = true;
        return GetTickCount() - start;
    }
    // One message to the wizard and one to the idle window.
    long ping()
    {
        if (done_) return 0;
        long took = static_cast<long>(answerTime(dlg_.Handle())) - static_cast<long>(answerTime(idle_.handle()));
        if (took > slowestAnswer) slowestAt = index_;
        slowestAnswer = std::max(slowestAnswer, took);
        ++answers;
        return took;
    }
    std::wstring memoText()
    {
        DWORD_PTR length = 0;
        HWND memo = dlg_.Memo2->Handle();
        if (!SendMessageTimeoutW(memo, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 2000, &length)) return L"(no answer)";
        std::wstring text(length + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(memo, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_NORMAL, 2000, &got);
        text.resize(got);
        return text;
    }
    void watch()
    {
        for (;;) {
            // The window answers all the while the run writes its files.
            while (WaitForSingleObject(fileComes_.get(), 0) == WAIT_TIMEOUT) {
                if (done_) return;
                ping();
            }
            if (done_) return;
            const int index = index_;
            filesSeen.push_back(index);
            memoLines.push_back(lineCount(memoText()));
            slowestAtFiles = std::max(slowestAtFiles, ping());
            if (index == stopAt_) {
                DWORD_PTR result = 0;
                if (how_ == Stop::cancelButton)
                    SendMessageTimeoutW(dlg_.btnCancel->Handle(), BM_CLICK, 0, 0, SMTO_NORMAL, 2000, &result);
                if (how_ == Stop::closeWindow) {
                    SendMessageTimeoutW(dlg_.Handle(), WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, &result);
                    // The run is held at this file: its undo is still to come.
                    shownAfterClose = IsWindowVisible(dlg_.Handle()) != FALSE;
                }
            }
            SetEvent(go_.get());
        }
    }

    TmainDlg& dlg_;
    const int stopAt_;
    const Stop how_;
    IdleWindow idle_;
    unique_handle fileComes_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    unique_handle go_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    unique_handle finished_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> index_{-1};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

// "install" writes on a thread of its own: the window answers throughout, the memo shows
// each file as it comes, and "cancel" or closing the window in the middle undoes the run
// and ends the wizard, with the machine as it was.
TEST_F(PageFlow, TheWindowAnswersWhileInstallingAndCancelUndoesTheRun)
{
    struct Case {
        const char* what;
        bool installedBefore;
        int stopAt;
        RunWatcher::Stop how;
    } cases[] = {
        {"a whole run", false, -1, RunWatcher::Stop::none},
        {"cancel on a fresh machine", false, 3, RunWatcher::Stop::cancelButton},
        {"cancel over an earlier installation", true, 3, RunWatcher::Stop::cancelButton},
        {"closing the window", true, 5, RunWatcher::Stop::closeWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        root = testfiles::scratchFolder(L"page flow");
        toSecondPage(privNormalUser);
        dlg->edProgramPath->SetText(root + _D("target"));
        if (c.installedBefore) {
            click(dlg->btnOK);
            click(dlg->btnBack);
            ASSERT_EQ(dlg->currentStep, 2);
        }
        const auto before = machineState(root);
        ui.messages.clear();
        {
            RunWatcher watcher(*dlg, c.stopAt, c.how);
            click(dlg->btnOK);
            watcher.stop();
            EXPECT_FALSE(watcher.timedOut_);
            // Between two files the window answers at once. All the while it answers within a
            // second: its own work (the checks before the run, hiding it after a cancel) takes
            // longer than 100 ms on a machine whose two cores many other programs share.
            EXPECT_LT(watcher.slowestAtFiles, 100);
            EXPECT_LT(watcher.slowestAnswer, 1000) << "of " << watcher.answers << " answers, at file " << watcher.slowestAt;
            // The memo grows with the run: two lines per file written before each file.
            std::vector<int> expectedFiles, expectedLines;
            const int last = c.stopAt >= 0 ? c.stopAt : payloadFileCount;
            for (int i = 0; i <= last; ++i) {
                expectedFiles.push_back(i);
                expectedLines.push_back(2 * i);
            }
            EXPECT_EQ(watcher.filesSeen, expectedFiles);
            EXPECT_EQ(watcher.memoLines, expectedLines);
            // Closed during the run, the wizard stays on the screen until the run is undone.
            if (c.how == RunWatcher::Stop::closeWindow) {
                EXPECT_TRUE(watcher.shownAfterClose);
            }
        }
        if (c.stopAt < 0) {
            EXPECT_EQ(dlg->currentStep, 3);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, stringResList[29]);
            EXPECT_TRUE(IsWindowEnabled(dlg->btnOK->Handle()) && IsWindowEnabled(dlg->btnBack->Handle()));
            continue;
        }
        EXPECT_FALSE(dlg->Visible()) << "the wizard ended";
        EXPECT_EQ(dlg->installOutcome, TmainDlg::InstallOutcome::notRun);
        EXPECT_TRUE(ui.messages.empty()) << "no summary and no question";
        EXPECT_EQ(machineState(root), before);
    }
}

// "cancel" after the last payload file, at each step before the commit: the links, the
// preference file and "unInstall.ini" are undone with the payload, and the wizard ends
// without a summary, as a cancel earlier in the run does.
TEST_F(PageFlow, CancelAfterThePayloadUndoesTheRunAtEveryStep)
{
    const struct {
        const char* what;
        bool afterPayload;
        InstallRunStep step;
    } points[] = {
        {"after the last payload file", true, InstallRunStep::links},
        {"before the links", false, InstallRunStep::links},
        {"before unInstall.ini", false, InstallRunStep::uninstallDescription},
        {"before the entry", false, InstallRunStep::programEntry},
        {"before the commit", false, InstallRunStep::commit},
    };
    for (bool installedBefore : {false, true}) {
        for (const auto& p : points) {
            SCOPED_TRACE(std::string(installedBefore ? "over an earlier installation, " : "fresh, ") + p.what);
            TearDown();
            root = testfiles::scratchFolder(L"page flow");
            toSecondPage(privNormalUser);
            dlg->edProgramPath->SetText(root + _D("target"));
            if (installedBefore) {
                click(dlg->btnOK);
                click(dlg->btnBack);
                ASSERT_EQ(dlg->currentStep, 2);
            }
            const auto before = machineState(root);
            const std::string linkBefore = testfiles::readAll(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk"));
            ui.messages.clear();
            // On the run's thread: "cancel" is clicked in the window, which answers meanwhile.
            auto clickCancel = [this] {
                DWORD_PTR result = 0;
                SendMessageTimeoutW(dlg->btnCancel->Handle(), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &result);
            };
            dlg->beforePayloadFile = [&](int index) {
                if (p.afterPayload && index == payloadFileCount) clickCancel();
            };
            dlg->beforeRunStep = [&](InstallRunStep step) {
                if (!p.afterPayload && step == p.step) clickCancel();
            };
            click(dlg->btnOK);
            dlg->beforePayloadFile = nullptr;
            dlg->beforeRunStep = nullptr;
            EXPECT_FALSE(dlg->Visible()) << "the wizard ended";
            EXPECT_EQ(dlg->installOutcome, TmainDlg::InstallOutcome::notRun);
            EXPECT_TRUE(ui.messages.empty()) << "no summary and no question";
            EXPECT_EQ(machineState(root), before);
            EXPECT_EQ(testfiles::readAll(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk")), linkBefore);
        }
    }
}
