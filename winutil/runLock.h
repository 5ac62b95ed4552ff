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

class TRunLock {
public:
    enum class State {
        held,      // this thread holds the lock (also when its last holder ended without releasing it)
        busy,      // another run held it for the whole wait
        failed,    // the lock could not be made or opened
    };

    // Waits at most `patience` ms for the lock named `name` (runLockName() by default).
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
