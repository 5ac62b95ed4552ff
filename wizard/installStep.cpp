// "install" off the window thread: the run writes its files on a thread of its own while
// the window thread keeps the wizard painted, movable and answering "cancel"; the memo's
// lines and the run's messages go through the window thread, which owns every window.
#include "wizard/mainDlg.h"

#include "WinHandle.h"

#include <exception>
#include <thread>

bool TmainDlg::installCancelled(int fileIndex)
{
    if (beforePayloadFile) beforePayloadFile(fileIndex);
    return cancelRequested_;
}

void TmainDlg::closeDuringRun(TObject*, TCloseAction& action)
{
    if (!installRunning_) return;
    // The run stops after the current file and is undone; then the form closes.
    cancelRequested_ = true;
    action = caNone;
}

bool TmainDlg::runInstallation()
{
    bool result = false;
    runOffWindowThread([&] { result = unzipFiles(); });
    return result;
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
