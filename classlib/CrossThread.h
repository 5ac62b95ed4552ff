// Window work of a worker thread, done by the window thread that owns every window.
#pragma once

#include <windows.h>

#include <functional>

// Runs `work` on the thread that owns `window` (one of our windows) and waits for it: a
// worker thread's window work is done by the window thread, which owns every window. On
// that thread itself, or without a window, `work` runs at once. An exception that `work`
// throws comes back to the caller. The window thread must be handling messages meanwhile.
void callOnWindowThread(HWND window, const std::function<void()>& work);
// True when the calling thread does not own `window` (false without a window).
bool offWindowThread(HWND window);

// Marks the calling thread, for its lifetime, as a worker of `window`'s thread: the modal-UI
// service then shows its dialogs on that thread.
class ScopedWorkerOf {
public:
    explicit ScopedWorkerOf(HWND window);
    ~ScopedWorkerOf();
    ScopedWorkerOf(const ScopedWorkerOf&) = delete;
    ScopedWorkerOf& operator=(const ScopedWorkerOf&) = delete;
    // The window whose thread the calling thread works for; nullptr on a window thread.
    static HWND window();

private:
    HWND previous_;
};
