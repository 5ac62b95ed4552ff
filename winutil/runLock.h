// One run at a time: the setup (wizard and silent, whichever process of the elevation
// relaunch installs) and the uninstaller hold one machine-wide named lock for the product
// from before they read or change anything until they end, so that two runs never work on
// the same installation at once, whatever their scope.
#pragma once

#include "UString.h"
#include "WinHandle.h"

#include <windows.h>

// How long a second run waits for the first before it gives up.
constexpr DWORD runLockPatience = 5000;

// The lock's name: a mutex in the machine-wide namespace, named after company and product.
UnicodeString runLockName();
// The uninstaller's copy that removes the uninstaller after it ended is the last part of
// the uninstaller's run, but it can only start its work once the uninstaller (and with it
// the run lock) is gone. It holds this second lock instead, taken before the uninstaller
// ends; each run passes through it after taking the run lock, so no run starts while a
// copy is still at work.
UnicodeString cleanupLockName(const UnicodeString& runLock = runLockName());
// The event by which the copy tells the uninstaller (process `uninstaller`) that it holds
// the clean-up lock.
UnicodeString cleanupTakenEventName(DWORD uninstaller, const UnicodeString& runLock = runLockName());

class TRunLock {
public:
    enum class State {
        held,      // this thread holds the lock (also when its last holder ended without releasing it)
        busy,      // another run held it for the whole wait
        failed,    // the lock could not be made or opened
    };

    // Waits at most `patience` ms for the lock named `name` (runLockName() by default),
    // then, within the same time, for its clean-up lock to be free.
    explicit TRunLock(DWORD patience = runLockPatience, const UnicodeString& name = runLockName());
    ~TRunLock();
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::held; }
    // True when the last holder ended without releasing it (a killed run).
    bool wasAbandoned() const { return abandoned_; }

private:
    unique_handle mutex_;
    State state_ = State::failed;
    bool abandoned_ = false;
};

// The copy's side: holds the clean-up lock (a killed holder's is taken over) from its
// start until it ends.
class TCleanupLock {
public:
    explicit TCleanupLock(DWORD patience = runLockPatience, const UnicodeString& runLock = runLockName());
    ~TCleanupLock();
    TCleanupLock(const TCleanupLock&) = delete;
    TCleanupLock& operator=(const TCleanupLock&) = delete;
    bool held() const { return held_; }

private:
    unique_handle mutex_;
    bool held_ = false;
};
