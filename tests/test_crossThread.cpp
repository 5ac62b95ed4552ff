// Calls that a worker thread sends to the window thread: they run there, and what they
// throw comes back to the worker instead of a default answer.
#include <gtest/gtest.h>

#include "classlib/CrossThread.h"
#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "classlib/WinHandle.h"

#include <functional>
#include <string>
#include <thread>

namespace {

// Every dialog fails on the window thread, as a dialog that cannot be shown does.
class FailingModalUI : public ModalUI {
public:
    FailingModalUI() : previous_(setModalUI(this)) {}
    ~FailingModalUI() override { setModalUI(previous_); }

    int messageBox(const MessageRequest&) override { return fail(L"message box"); }
    bool selectFolder(const FolderRequest&, UnicodeString&) override { return fail(L"folder dialog") != 0; }
    bool saveFile(const SaveFileRequest&, UnicodeString&) override { return fail(L"save dialog") != 0; }
    bool openFile(const OpenFileRequest&, UnicodeString&) override { return fail(L"open dialog") != 0; }

    DWORD ranOn = 0;  // the thread that was asked to show the dialog

private:
    int fail(const wchar_t* what)
    {
        ranOn = GetCurrentThreadId();
        throw Exception(UnicodeString(what) + _D(" failed"));
    }
    ModalUI* previous_;
};

struct WorkerOutcome {
    bool threw = false;
    std::wstring message;  // of the exception that reached the worker
    bool answeredAsIfShown = false;
};

// Runs `work` on a worker of `window`'s thread while this thread handles the messages,
// as the wizard's window thread does during the installation run.
WorkerOutcome runOnWorker(HWND window, const std::function<bool()>& work)
{
    WorkerOutcome outcome;
    unique_handle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread worker([&] {
        ScopedWorkerOf workerOf(window);
        try {
            outcome.answeredAsIfShown = work();
        } catch (const Exception& e) {
            outcome.threw = true;
            outcome.message = e.Message.c_str();
        }
        SetEvent(finished.get());
    });
    HANDLE waitFor = finished.get();
    const DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &waitFor, FALSE, 1000, QS_ALLINPUT) != WAIT_OBJECT_0 &&
           GetTickCount() - start < 20000)
        Application->ProcessMessages();
    worker.join();
    return outcome;
}

}  // namespace

// A direct call, a worker's message box and a worker's save dialog: the exception thrown on
// the window thread reaches the worker with its message; the worker does not go on with
// "OK" or a chosen file.
TEST(CrossThread, AnExceptionOnTheWindowThreadReachesTheWorker)
{
    TForm form(nullptr);
    ASSERT_TRUE(form.HandleAllocated());
    FailingModalUI ui;
    DWORD directRanOn = 0;
    const struct {
        const char* what;
        std::function<bool()> work;
        const wchar_t* message;
        const DWORD* ranOn;
    } cases[] = {
        {"a direct call",
         [&] {
             callOnWindowThread(form.Handle(), [&] {
                 directRanOn = GetCurrentThreadId();
                 throw Exception(_D("direct call failed"));
             });
             return true;
         },
         L"direct call failed", &directRanOn},
        {"a message box",
         [] {
             MessageRequest request;
             request.text = _D("question");
             request.buttons = TMsgDlgButtons() << mbOK;
             return showMessageBox(request) == mrOk;
         },
         L"message box failed", &ui.ranOn},
        {"a save dialog",
         [&] {
             auto* dialog = makeComponent<TSaveDialog>(&form);
             dialog->FileName = _D("old.log");
             return dialog->Execute(form.Handle());
         },
         L"save dialog failed", &ui.ranOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        directRanOn = 0;
        ui.ranOn = 0;
        const WorkerOutcome outcome = runOnWorker(form.Handle(), c.work);
        EXPECT_TRUE(outcome.threw) << "the worker went on as if it had an answer";
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(outcome.answeredAsIfShown);
        EXPECT_EQ(*c.ranOn, GetCurrentThreadId()) << "the call ran on the window thread";
    }
}
