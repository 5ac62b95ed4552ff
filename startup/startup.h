// Start-up of the setup program: process-wide globals, the privilege level, the
// entry's decision between relaunch and direct start, and the wizard's message loop.
#pragma once

#include "UString.h"
#include "setupstate/privileges.h"
#include "startup/closeApplications.h"
#include "startup/commandLine.h"
#include "startup/osVersion.h"
#include "winutil/hostFiles.h"
#include "winutil/runLock.h"

#include <windows.h>

#include <functional>
#include <vector>
#include <memory>

extern UnicodeString iniFileName;  // the setup program's path with ".ini"
extern UnicodeString errFileName;  // the setup program's path with ".err"

// Runs `body`; an exception that leaves it is shown in the application's exception box
// (any exception that is not the class library's is shown as one without a message).
void runShowingExceptions(const std::function<void()>& body);

// Creates the application object and the wizard with the level, then runs the message loop.
// Exceptions end here, shown in the application's exception box.
void runSetup(privileges privilegeLevel);

// What the entry asks of the platform. The members call the real functions; tests
// override them to drive every decision.
class StartupPlatform {
public:
    virtual ~StartupPlatform() = default;
    virtual void createStringRes();
    virtual bool verifyRunningProcesses();
    virtual m_osVersion::osVersion getWinVersion();
    virtual int paramCount();
    virtual UnicodeString paramStr(int index);
    virtual int getProcessElevation(TOKEN_ELEVATION_TYPE* type, int* isAdmin);
    virtual bool runElevated(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
                             UnicodeString a4, UnicodeString a5);
    virtual void runSetup(privileges level);

    // What unattended installations ask of the platform.
    // The whole command line, the program's name first.
    virtual UnicodeString commandLine();
    // Starts the own program through the elevation verb with `parameters` and waits for it:
    // true with its exit code once it ended, false when it could not be started (refused).
    virtual bool runElevatedAndWait(const UnicodeString& parameters, DWORD& exitCode);
    // The installation without windows; returns the exit code. `switches` give the answers.
    virtual int runSilentSetup(privileges level, const SetupSwitches& switches, const UnicodeString& logFile);
    // The wizard with the switches' presets; returns the exit code.
    virtual int runSetupWithSwitches(privileges level, const SetupSwitches& switches);
    // A message box (the usage text, a refused command line).
    virtual void showMessage(const UnicodeString& text, bool error);

    // Upgrades (wizard/downgradeCheck.h): the version of a newer installation that a run of
    // this scope would replace (empty: none), and the wizard's question whether it may.
    virtual UnicodeString newerInstalledVersion(bool allUsers);
    virtual bool askReplaceNewerVersion(const UnicodeString& installedVersion);
    // /CLOSEAPPLICATIONS (startup/closeApplications.h): asks the vantrelDL programs that run
    // from the installation's folders to close and waits for them; the paths of those that
    // ended. Then starts them again.
    virtual std::vector<RunningProgram> closeApplications(const SetupSwitches& switches);
    virtual void restartApplications(const std::vector<RunningProgram>& programs);
    // Takes the product's lock of one run at a time and holds it until this object ends:
    // false when another setup or uninstaller held it for the whole wait.
    virtual bool takeRunLock();

protected:
    // The lock's name and how long a second run waits for it (tests use names of their own).
    UnicodeString runLockName_ = runLockName();
    DWORD runLockPatience_ = runLockPatience;

private:
    std::unique_ptr<TRunLock> runLock_;
};

// The entry: returns the exit code (setupstate/exitCodes.h): -1 after a running-copy refusal,
// 8 when another run holds the product's lock;
// without switches 0 unless the wizard ended for a reason of its own (a damaged payload);
// with switches, the code of how the installation ended.
int setupMain(StartupPlatform& platform);
