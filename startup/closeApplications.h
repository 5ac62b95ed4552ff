// /CLOSEAPPLICATIONS: a vantrelDL that runs from the installation's folder is asked to close
// as a user closes it, so that an upgrade need not refuse; after a successful run it is
// started again (unless /NORESTARTAPPLICATIONS).
//
// How vantrelDL is asked: WM_CLOSE, posted to each visible or hidden top-level window of
// class "TMainForm" of its process, the window a user closes. The application then ends as
// on any normal exit: it saves its settings and writes its log.
#pragma once

#include "UString.h"
#include "startup/commandLine.h"

#include <windows.h>

#include <memory>
#include <vector>

// The folders of the installation that a run replaces, each ending in "\": the one below
// /D= and those that the installed-programs entries (both scopes) name.
std::vector<UnicodeString> installationFolders(const SetupSwitches& switches);

// True when `imagePath` is vantrelDL.exe directly in one of `folders` (no letter case).
bool runsFromInstallation(const UnicodeString& imagePath, const std::vector<UnicodeString>& folders);

struct RunningProgram {
    DWORD processId = 0;
    UnicodeString imagePath;
    // The program's own token, taken while it ran (closePrograms): it starts again as the
    // user who ran it, not with the rights of an elevated setup. Null when it could not be had.
    std::shared_ptr<void> token;
};

// The vantrelDL processes that run from one of `folders`.
std::vector<RunningProgram> programsRunningFrom(const std::vector<UnicodeString>& folders);

// Asks each program to close and waits for all of them up to `limitMs`. Returns the ones that
// ended; one that did not end, or had no main form to ask, keeps running (the running-copy
// check then refuses the run as without the switch).
std::vector<RunningProgram> closePrograms(const std::vector<RunningProgram>& programs, DWORD limitMs);

// How long an upgrade waits for the programs it asked to close.
constexpr DWORD closeApplicationsLimitMs = 30000;

// Starts each program again, in its own folder: with its own token when this process holds a
// full administrator token (an elevated setup), else (or when that fails) as this process's
// user, who is then the one who ran it.
void restartPrograms(const std::vector<RunningProgram>& programs);
