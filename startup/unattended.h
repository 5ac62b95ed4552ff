// What the command line's switches change in the start-up: the log of a run without
// windows, the wizard's presets and the exit code of an installation.
#pragma once

#include "startup/commandLine.h"
#include "setupstate/exitCodes.h"
#include "winutil/appLog.h"
#include "winutil/stringIds.h"
#include "wizard/mainDlg.h"

// The log of a run without windows: /LOG=file, else vantrelDLSetup.log in the temporary
// folder (both processes of an elevated relaunch add to the same file).
UnicodeString unattendedLogFile(const SetupSwitches& switches);

// Why a silent run may not write its log to `fullName` (a full path): the string id of the
// refusal (winutil/logFileRules.h says which files are refused), 0 when it may.
int logFileRefusal(const UnicodeString& fullName);

// The exit code of an installation that ended this way.
int exitCodeOf(TmainDlg::InstallOutcome outcome);
