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
// refusal, 0 when it may. Refused: a file in or below a folder named compID\progID (an
// installation's program, data and start-menu folders, whose files a run installs, replaces
// or deletes), the desktop link, also when reached through another name of the file or of a
// folder above it (idLogInInstallation); a file that cannot be opened for appending: a folder,
// a missing folder, no rights, a link or a second name of a file (idLogNotWritable). A
// missing file is made, empty.
int logFileRefusal(const UnicodeString& fullName);

// The exit code of an installation that ended this way.
int exitCodeOf(TmainDlg::InstallOutcome outcome);
