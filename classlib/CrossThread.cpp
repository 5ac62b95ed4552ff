// Calls from worker threads to the window thread, and the worker's mark of the window thread
// it works for.
#include "CrossThread.h"
#include "Controls.h"

#include <exception>

namespace {
UINT sentCallMessage()
{
    static const UINT message = RegisterWindowMessageW(L"classlib.callOnWindowThread");
    return message;
}

struct SentCall {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

thread_local HWND t_workerOf = nullptr;
}  // namespace

bool TWinControl::runSentCall(UINT message, LPARAM lParam)
{
    if (message != sentCallMessage() || !lParam) return false;
    auto* call = reinterpret_cast<SentCall*>(lParam);
    try {
        (*call->work)();
    } catch (...) {
        call->failure = std::current_exception();
    }
    return true;
}

bool offWindowThread(HWND window)
{
    return window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId();
}

void callOnWindowThread(HWND window, const std::function<void()>& work)
{
    if (!offWindowThread(window)) {
        work();
        return;
    }
    SentCall call{&work, nullptr};
    // Sent, not posted: the caller waits, and the window thread runs the call between
    // its other messages, also inside a modal loop.
    SendMessageW(window, sentCallMessage(), 0, reinterpret_cast<LPARAM>(&call));
    if (call.failure) std::rethrow_exception(call.failure);
}

ScopedWorkerOf::ScopedWorkerOf(HWND window) : previous_(t_workerOf) { t_workerOf = window; }
ScopedWorkerOf::~ScopedWorkerOf() { t_workerOf = previous_; }
HWND ScopedWorkerOf::window() { return t_workerOf; }
