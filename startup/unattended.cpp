#include "startup/unattended.h"
#include "product/names.h"
#include "winutil/folders.h"
#include "winutil/logFileRules.h"

#include "WinHandle.h"

#include <shlobj.h>

UnicodeString unattendedLogFile(const SetupSwitches& switches)
{
    if (!switches.logFile.IsEmpty()) return ExpandFileName(switches.logFile);
    UnicodeString temp = getTempPathName();
    return temp == _D("\\") ? UnicodeString() : temp + product::setupLogFile;
}

int logFileRefusal(const UnicodeString& fullName)
{
    switch (logFileRefusalOf(fullName)) {
    case LogRefusal::none: return 0;
    case LogRefusal::inInstallation: return idLogInInstallation;
    case LogRefusal::notALog: return idLogNotALog;
    case LogRefusal::notWritable: break;
    }
    return idLogNotWritable;
}

int exitCodeOf(TmainDlg::InstallOutcome outcome)
{
    using Outcome = TmainDlg::InstallOutcome;
    switch (outcome) {
    case Outcome::completed: return exitNormal;
    case Outcome::notEnoughSpace:
    case Outcome::diskFull: return exitNotEnoughSpace;  // the disk filled up during the run
    case Outcome::folderRefused:
    case Outcome::folderNotCreated: return exitFolderRefused;
    case Outcome::notRun: return exitCancelled;
    case Outcome::failed:
    case Outcome::completedWithErrors: return exitInstallErrors;
    }
    return exitInstallErrors;
}
