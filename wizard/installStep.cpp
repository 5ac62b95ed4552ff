// "install" off the window thread: the run writes its files on a thread of its own while
// the window thread keeps the wizard painted, movable and answering "cancel"; the memo's
// lines and the run's messages go through the window thread, which owns every window.
#include "wizard/mainDlg.h"
#include "wizard/installFolder.h"
#include "wizard/installJournal.h"
#include "wizard/installPlan.h"
#include "wizard/installRun.h"
#include "wizard/installReporter.h"
#include "language/stringRes.h"

#include "WinHandle.h"

#include <exception>
#include <thread>

bool TmainDlg::createDir(UnicodeString path)
{
    if (path.IsEmpty()) {
        ++errorCount;
        return false;
    }
    // While "install" holds the run's record, the record makes the folder, so that a failed
    // run can remove it again.
    bool made = journal_ ? journal_->createFolders(path) : ForceDirectories(path);
    if (!made) {
        MessageDlg(stringResList[idFolderNotMade] + path + stringResList[idRestartAsAdministrator], mtError, {mbOK}, 0);
        ++errorCount;
        return false;
    }
    return true;
}

InstallPlan TmainDlg::planFromForm(const UnicodeString& programFolder) const
{
    const bool allUsers = cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers;
    InstallPlan plan = planInstallation({allUsers, cbCreateDesktopIcon->Checked(), cbCreateStartMenuItem->Checked()},
                                        scopeFolders(allUsers), programFolder);
    plan.payload = payload;
    plan.payloadCount = payloadCount;
    plan.registerEntry = registerInstallation;
    return plan;
}

bool TmainDlg::planRun(InstallPlan& plan)
{
    InstallFolderCheck folder = checkInstallFolder(edProgramPath->Text());
    if (folder.refusalId != 0) {
        // The wizard refuses such a folder before it comes here; nothing is created for it.
        MessageDlg(installFolderRefusalText(folder, edProgramPath->Text()), mtError, {mbOK}, 0);
        ++errorCount;
        return false;
    }
    programPath = folder.programFolder;
    plan = planFromForm(programPath);
    return true;
}

bool TmainDlg::unzipFiles()
{
    InstallPlan plan;
    if (!planRun(plan)) return false;  // paths and the folder check
    return runPlan(plan, false).installed();
}

InstallRunResult TmainDlg::runPlan(const InstallPlan& plan, bool offThread)
{
    InstallRunHooks hooks;
    hooks.cancelRequested = [this] { return cancelRequested_.load(); };
    // The seams are read when the run comes to them: a test may set or clear them meanwhile.
    hooks.beforePayloadFile = [this](int index) {
        if (beforePayloadFile) beforePayloadFile(index);
    };
    hooks.beforeStep = [this](InstallRunStep step) {
        if (beforeRunStep) beforeRunStep(step);
    };
    MemoReporter memo(*Memo2);
    // "install" started the record when it made the program folder; a direct call starts it in the run.
    InstallRun run(plan, runReporter ? *runReporter : static_cast<InstallReporter&>(memo), hooks, std::move(journal_));
    InstallRunResult result;
    if (offThread)
        runOffWindowThread([&] { result = run.run(); });
    else
        result = run.run();
    errorCount += result.errorCount;
    const bool failed = result.outcome == InstallRunResult::Outcome::failed ||
                        result.outcome == InstallRunResult::Outcome::diskFull;
    installFailureId = failed ? result.closingMessageId : idInstallFailedRights;
    return result;
}

void TmainDlg::closeDuringRun(TObject*, TCloseAction& action)
{
    if (!installRunning_) return;
    // The run stops after the current file and is undone; then the form closes.
    cancelRequested_ = true;
    action = caNone;
}

InstallRunResult TmainDlg::runInstallation()
{
    // readyToInstall checked the folder and made it: the plan takes it as it is.
    return runPlan(planFromForm(programPath), true);
}

void TmainDlg::runOffWindowThread(const std::function<void()>& work)
{
    if (!HandleAllocated()) {
        work();
        return;
    }

    // "install" and "back" wait for the end of the work; "cancel" stays to stop it.
    const bool okEnabled = btnOK->Enabled(), backEnabled = btnBack->Enabled();
    const bool hadFocus = btnOK->Focused() || btnBack->Focused();
    if (hadFocus) btnCancel->SetFocus();
    btnOK->SetEnabled(false);
    btnBack->SetEnabled(false);
    installRunning_ = true;
    scope_exit restore([&] {
        installRunning_ = false;
        btnOK->SetEnabled(okEnabled);
        btnBack->SetEnabled(backEnabled);
        if (hadFocus && btnOK->Enabled() && btnCancel->Focused()) btnOK->SetFocus();
    });

    unique_handle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!finished) throw EOSError(_D("CreateEvent failed: ") + SysErrorMessage(GetLastError()));
    std::exception_ptr failure;
    const HWND window = Handle();
    std::thread worker([&] {
        try {
            ScopedWorkerOf workerOf(window);
            // The folder and link calls find COM ready; nothing on this thread pumps
            // messages, so it joins the multithreaded apartment.
            com_apartment com(COINIT_MULTITHREADED);
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        SetEvent(finished.get());
    });
    // The window thread handles its messages (and the worker's calls) until the work ends.
    HANDLE waitFor = finished.get();
    const bool terminatedBefore = Application->Terminated();
    while (MsgWaitForMultipleObjectsEx(1, &waitFor, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
        Application->ProcessMessages();
        // The end of the program was asked for meanwhile: the run stops as with "cancel".
        if (Application->Terminated() && !terminatedBefore) cancelRequested_ = true;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}
