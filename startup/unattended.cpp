#include "startup/unattended.h"

#include <windows.h>

UnicodeString unattendedLogFile(const SetupSwitches& switches)
{
    if (!switches.logFile.IsEmpty()) return ExpandFileName(switches.logFile);
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return UnicodeString();
    return UnicodeString(temp) + _D("vantrelDLSetup.log");
}

void logLine(TAppLog& log, bool error, const UnicodeString& text)
{
    UnicodeString line = text;
    for (int i = 1; i <= line.Length(); ++i)
        if (line[i] == L'\r' || line[i] == L'\n') line[i] = L' ';
    if (error) log.error(line);
    else log.info(line);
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
