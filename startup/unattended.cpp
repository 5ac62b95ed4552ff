#include "startup/unattended.h"
#include "winutil/folders.h"

UnicodeString unattendedLogFile(const SetupSwitches& switches)
{
    if (!switches.logFile.IsEmpty()) return ExpandFileName(switches.logFile);
    UnicodeString temp = getTempPathName();
    return temp == _D("\\") ? UnicodeString() : temp + _D("vantrelDLSetup.log");
}

int exitCodeOf(TmainDlg::InstallOutcome outcome)
{
    using Outcome = TmainDlg::InstallOutcome;
    switch (outcome) {
    case Outcome::completed: return exitNormal;
    case Outcome::notEnoughSpace: return exitNotEnoughSpace;
    case Outcome::folderRefused:
    case Outcome::folderNotCreated: return exitFolderRefused;
    case Outcome::notRun: return exitCancelled;
    case Outcome::failed:
    case Outcome::completedWithErrors: return exitInstallErrors;
    }
    return exitInstallErrors;
}
