// What the command line's switches change in the start-up: the log of a run without
// windows, the wizard's presets and the exit code of an installation.
#pragma once

#include "startup/commandLine.h"
#include "startup/exitCodes.h"
#include "winutil/appLog.h"
#include "wizard/mainDlg.h"

// The log of a run without windows: /LOG=file, else vantrelDLSetup.log in the temporary
// folder (both processes of an elevated relaunch add to the same file).
UnicodeString unattendedLogFile(const SetupSwitches& switches);

// The exit code of an installation that ended this way.
int exitCodeOf(TmainDlg::InstallOutcome outcome);
