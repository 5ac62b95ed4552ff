#include "startup/startup.h"
#include "setupstate/exitCodes.h"
#include "startup/elevation.h"
#include "startup/directRun.h"
#include "winutil/procInfo.h"
#include "language/stringRes.h"
#include "winutil/trace.h"
#include "wizard/mainDlg.h"
#include "wizard/silentRun.h"
#include "startup/unattended.h"
#include "wizard/downgradeCheck.h"
#include "startup/closeApplications.h"

#include "Forms.h"
#include "SilentUI.h"
#include "Themes.h"

#include <memory>

namespace {
UnicodeString ownFileWithExtension(const wchar_t* extension)
{
    UnicodeString exe = ParamStr(0);
    return IncludeTrailingPathDelimiter(ExtractFilePath(exe)) + ChangeFileExt(ExtractFileName(exe), extension);
}
}  // namespace

UnicodeString iniFileName = ownFileWithExtension(L".ini");
UnicodeString errFileName = ownFileWithExtension(L".err");

void runShowingExceptions(const std::function<void()>& body)
{
    try {
        try {
            body();
        } catch (const Exception& e) {
            Application->ShowException(&e);
        } catch (...) {
            // Anything else is shown as a class-library exception without a message.
            try {
                throw Exception(UnicodeString());
            } catch (const Exception& e) {
                Application->ShowException(&e);
            }
        }
    } catch (...) {
        // The exception box itself failed; the program still ends normally.
    }
}

void runSetup(privileges privilegeLevel)
{
    write2logFile(_D("runSetup(): start, privileges = ") + UnicodeString(static_cast<int>(privilegeLevel)), false);
    runShowingExceptions([privilegeLevel] {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        TStyleManager::TrySetStyle(_D("Smokey Quartz Kamri"), true);
        Application->CreateForm(mainDlg);
        mainDlg->privilegeLevel = privilegeLevel;
        mainDlg->registerInstallation = true;
        Application->Run();
    });
    write2logFile(_D("runSetup(): end"), false);
}

void StartupPlatform::createStringRes() { ::createStringRes(); }
bool StartupPlatform::verifyRunningProcesses() { return ::verifyRunningProcesses(); }
m_osVersion::osVersion StartupPlatform::getWinVersion() { return m_osVersion::GetWinVersion(); }
int StartupPlatform::paramCount() { return ParamCount(); }
UnicodeString StartupPlatform::paramStr(int index) { return ParamStr(index); }
int StartupPlatform::getProcessElevation(TOKEN_ELEVATION_TYPE* type, int* isAdmin)
{
    return ::GetProcessElevation(type, isAdmin);
}
bool StartupPlatform::runElevated(UnicodeString exe, UnicodeString a1, UnicodeString a2, UnicodeString a3,
                                  UnicodeString a4, UnicodeString a5)
{
    return ::runElevated(exe, a1, a2, a3, a4, a5);
}
void StartupPlatform::runSetup(privileges level) { ::runSetup(level); }
UnicodeString StartupPlatform::commandLine() { return UnicodeString(GetCommandLineW()); }

bool StartupPlatform::runElevatedAndWait(const UnicodeString& parameters, DWORD& exitCode)
{
    return ::runElevatedAndWait(parameters, exitCode);
}

int StartupPlatform::runSilentSetup(privileges level, const SetupSwitches& switches, const UnicodeString& logFile)
{
    TAppLog log(logFile);
    SilentInstallRequest request;
    request.level = level;
    request.allUsers = level == privAllUsers && switches.scope != SetupSwitches::Scope::CurrentUser;
    request.folderGiven = switches.folderGiven;
    request.folder = switches.folder;
    request.desktopIcon = !switches.noDesktopIcon;
    request.startMenu = !switches.noStartMenu;
    request.startAfterwards = switches.start;
    int code = exitInstallErrors;
    // The run makes no window: no common controls are loaded.
    runShowingExceptions([&] {
        code = exitCodeOf(runSilentInstall(request, [&log](bool error, const UnicodeString& text) { log.entry(error, text); }));
    });
    return setupExitCode() != exitNormal ? setupExitCode() : code;
}

int StartupPlatform::runSetupWithSwitches(privileges level, const SetupSwitches& switches)
{
    wizardPresets.folderGiven = switches.folderGiven;
    wizardPresets.folder = switches.folder;
    wizardPresets.currentUser = switches.scope == SetupSwitches::Scope::CurrentUser;
    wizardPresets.noDesktopIcon = switches.noDesktopIcon;
    wizardPresets.noStartMenu = switches.noStartMenu;
    wizardPresets.startAfterwards = switches.start;
    ::runSetup(level);
    if (setupExitCode() != exitNormal) return setupExitCode();
    return mainDlg ? exitCodeOf(mainDlg->installOutcome) : exitInstallErrors;
}

void StartupPlatform::showMessage(const UnicodeString& text, bool error)
{
    MessageDlg(text, error ? mtError : mtInformation, {mbOK}, 0);
}

UnicodeString StartupPlatform::newerInstalledVersion(bool allUsers) { return ::newerInstalledVersion(allUsers); }
std::vector<RunningProgram> StartupPlatform::closeApplications(const SetupSwitches& switches)
{
    return closePrograms(programsRunningFrom(installationFolders(switches)), closeApplicationsLimitMs);
}
void StartupPlatform::restartApplications(const std::vector<RunningProgram>& programs) { restartPrograms(programs); }
bool StartupPlatform::askReplaceNewerVersion(const UnicodeString& installedVersion)
{
    return ::askReplaceNewerVersion(installedVersion);
}

bool StartupPlatform::takeRunLock()
{
    runLock_ = std::make_unique<TRunLock>(runLockPatience_, runLockName_);
    return runLock_->held();
}

namespace {

// The log of a run without windows: /LOG= when it may be the log, else the default log and
// the string id of why /LOG= was refused. No log for a run with windows.
struct LogChoice {
    UnicodeString file;
    int refusal = 0;
};

LogChoice chooseLog(const SetupSwitches& switches)
{
    LogChoice choice;
    if (!switches.silent) return choice;
    choice.file = unattendedLogFile(switches);
    if (!switches.logFile.IsEmpty() && switches.error.IsEmpty() && !switches.help) {
        choice.refusal = logFileRefusal(choice.file);
        if (choice.refusal != 0) {
            SetupSwitches withoutLog = switches;
            withoutLog.logFile = UnicodeString();
            choice.file = unattendedLogFile(withoutLog);
        }
    }
    return choice;
}

// The usage text, or a refused command line with it; a run without windows only logs the
// refusal (nobody could read the usage text). Returns the exit code.
int answerUsage(StartupPlatform& platform, const SetupSwitches& switches, TAppLog& log)
{
    bool bad = !switches.error.IsEmpty();
    if (switches.silent) {
        if (bad) log.entry(true, stringResList[idBadSwitch] + switches.error);
        return exitBadCommandLine;
    }
    platform.showMessage(bad ? stringResList[idBadSwitch] + switches.error + _D("\r\n\r\n") + setupUsageText() : setupUsageText(), bad);
    return bad ? exitBadCommandLine : exitNormal;
}

// How the start goes on: here with a privilege level, or ended with an exit code (the
// elevated copy took over).
struct LevelChoice {
    bool ended = false;
    int exitCode = exitNormal;
    privileges level = privNormalUser;
};

LevelChoice hereWith(privileges level)
{
    LevelChoice choice;
    choice.level = level;
    return choice;
}

LevelChoice endedWith(int exitCode)
{
    LevelChoice choice;
    choice.ended = true;
    choice.exitCode = exitCode;
    return choice;
}

// Starts the elevated copy. With switches (a silent run, or a wizard that a script or a
// shortcut started) this process waits for it and ends with its exit code, so that the
// caller learns how the installation ended; the plain wizard hands over and ends with 0.
// Not ended when the relaunch failed or was refused.
LevelChoice relaunchElevated(StartupPlatform& platform, const SetupSwitches& switches)
{
    if (switches.anySwitch()) {
        DWORD code = 0;
        UnicodeString parameters = _D("second paramStr version user environ ") + switches.switchText;
        if (platform.runElevatedAndWait(parameters, code)) {
            write2logFile(_D("_tWinMain(): end"), false);
            return endedWith(static_cast<int>(code));
        }
    } else if (platform.runElevated(UnicodeString(), UnicodeString(), UnicodeString(), UnicodeString(),
                                    UnicodeString(), UnicodeString())) {
        write2logFile(_D("_tWinMain(): end"), false);
        return endedWith(exitNormal);
    }
    write2logFile(_D("_tWinMain():runElevated() returned false"), false);
    return LevelChoice();
}

// A first start with user account control: an administrator relaunches elevated, unless a
// run without windows holds the full token already.
LevelChoice firstStartWithUac(StartupPlatform& platform, const SetupSwitches& switches)
{
    write2logFile(_D("_tWinMain():ENV_MUTEX does not exists -> first run"), false);
    write2logFile(_D("_tWinMain():call GetProcessElevation()"), false);
    TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeLimited;
    int isAdmin = 0;
    const int answer = platform.getProcessElevation(&elevationType, &isAdmin);
    // A silent start that holds a full administrator token already (an elevated
    // prompt, a deployment agent running as SYSTEM) installs here: a relaunch would
    // only start a copy of itself and wait for it.
    const bool installHere = switches.silent && silentStartFor(answer, elevationType, isAdmin) == SilentStart::installHere;
    if (installHere) {
        write2logFile(_D("_tWinMain():GetProcessElevation() returned true"), false);
        write2logFile(_D("_tWinMain():full administrator token -> no relaunch"), false);
    } else if (answer != 0 && isAdmin != 0) {
        write2logFile(_D("_tWinMain():GetProcessElevation() returned true"), false);
        write2logFile(_D("_tWinMain():call runElevated()"), false);
        LevelChoice relaunched = relaunchElevated(platform, switches);
        if (relaunched.ended) return relaunched;
    } else {
        write2logFile(_D("_tWinMain():GetProcessElevation() returned false"), false);
    }
    write2logFile(_D("_tWinMain():call runSetup()"), false);
    return hereWith(installHere ? privAllUsers : privNormalUser);
}

// The relaunch marker is typed as easily as any word: it counts only in a process that holds
// a full administrator token, which the elevated relaunch does. Anywhere else the start is a
// first start by that user.
bool relaunchMarkerTrusted(StartupPlatform& platform)
{
    TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeLimited;
    int isAdmin = 0;
    const int answer = platform.getProcessElevation(&elevationType, &isAdmin);
    return silentStartFor(answer, elevationType, isAdmin) == SilentStart::installHere;
}

LevelChoice choosePrivilegeLevel(StartupPlatform& platform, const SetupSwitches& switches)
{
    if (platform.getWinVersion() < m_osVersion::osWin2003) {
        // No user account control: an administrator installs for all users at once.
        TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeLimited;
        int isAdmin = 0;
        bool admin = platform.getProcessElevation(&elevationType, &isAdmin) != 0 && isAdmin != 0;
        return hereWith(admin ? privAllUsers : privNormalUser);
    }
    int count = platform.paramCount();
    for (int i = 0; i < count; ++i)
        write2logFile(_D("_tWinMain():_tWinMain start, ParamStr( ") + UnicodeString(i) + _D(") = ") + platform.paramStr(i), false);
    if (switches.relaunched && relaunchMarkerTrusted(platform)) {
        write2logFile(_D("_tWinMain():ENV_MUTEX exists -> second run"), false);
        write2logFile(_D("_tWinMain():call runSetup()"), false);
        return hereWith(privAllUsers);
    }
    // An installation for the current user needs no elevation, with windows or without.
    if (switches.scope == SetupSwitches::Scope::CurrentUser) return hereWith(privNormalUser);
    return firstStartWithUac(platform, switches);
}

// No silent downgrade: over a newer installation a silent run ends without doing anything,
// the wizard asks first (its "no" ends it as "cancel" would). /ALLOWDOWNGRADE lets both go on.
// Returns the exit code, or -2 to go on.
const int goOn = -2;
int downgradeAnswer(StartupPlatform& platform, const SetupSwitches& switches, privileges level, bool withSwitches,
                    TAppLog& log)
{
    if (switches.allowDowngrade) return goOn;
    const bool allUsers = level == privAllUsers && switches.scope != SetupSwitches::Scope::CurrentUser;
    const UnicodeString installed = platform.newerInstalledVersion(allUsers);
    if (installed.IsEmpty()) return goOn;
    if (switches.silent) {
        log.entry(true, stringResList[idNewerVersionInstalled] + installed);
        return exitNewerVersionInstalled;
    }
    if (platform.askReplaceNewerVersion(installed)) return goOn;
    return withSwitches ? exitCancelled : exitNormal;
}

// The wizard or the run without windows at `level`; returns the exit code.
int runAtLevel(StartupPlatform& platform, const SetupSwitches& switches, privileges level, bool withSwitches,
               TAppLog& log, const UnicodeString& logFile)
{
    if (switches.scope == SetupSwitches::Scope::AllUsers && level != privAllUsers && withSwitches) {
        // All users were asked for, and this process may not install for them.
        if (switches.silent) log.entry(true, stringResList[idAllUsersNeedAdministrator]);
        else platform.showMessage(stringResList[idAllUsersNeedAdministrator], true);
        return exitElevationRefused;
    }
    const int downgrade = downgradeAnswer(platform, switches, level, withSwitches, log);
    if (downgrade != goOn) return downgrade;
    if (!withSwitches) {
        platform.runSetup(level);
        return setupExitCode();
    }
    if (switches.silent) return platform.runSilentSetup(level, switches, logFile);
    return platform.runSetupWithSwitches(level, switches);
}

}  // namespace

int setupMain(StartupPlatform& platform)
{
    platform.createStringRes();
    SetupSwitches switches = parseSetupCommandLine(platform.commandLine());
    // Paths are read once, against the folder the caller started us in: the elevated relaunch
    // starts in the setup's own folder and is handed full paths.
    if (!switches.relaunched) expandPathSwitches(switches);
    if (switches.language != 0) createStringResFor(switches.language);
    // Without switches everything runs exactly as it always did.
    const bool withSwitches = switches.anySwitch() || !switches.error.IsEmpty();
    const bool silent = switches.silent;

    // A run without windows: every message goes to its log instead. A /LOG= that cannot be
    // the log is refused before anything is written; the refusal goes to the default log.
    const LogChoice logChoice = chooseLog(switches);
    TAppLog log(logChoice.file);
    TSilentModalUI silentUI([&log](bool error, const UnicodeString& text) { log.entry(error, text); });
    std::unique_ptr<ScopedModalUI> silentScope;
    if (silent) silentScope = std::make_unique<ScopedModalUI>(&silentUI);
    auto endingLogged = [&](int code) {
        if (silent) log.info(_D("vantrelDLSetup: exit code ") + UnicodeString(code) + _D(", log ") + logChoice.file);
        return code;
    };

    if (!switches.error.IsEmpty() || switches.help) return endingLogged(answerUsage(platform, switches, log));
    if (logChoice.refusal != 0) {
        log.entry(true, stringResList[logChoice.refusal] + switches.logFile);
        return endingLogged(exitBadCommandLine);
    }
    if (silent) log.info(_D("vantrelDLSetup: start ") + switches.switchText);

    // /CLOSEAPPLICATIONS: the programs of this installation are asked to close first; those
    // that ended start again after a successful run, and after a refusal that changed nothing.
    std::vector<RunningProgram> closed;
    if (switches.closeApplications) closed = platform.closeApplications(switches);
    auto ending = [&](int code) {
        if ((code == exitNormal || code == exitRunningCopy) && !closed.empty() && !switches.noRestartApplications)
            platform.restartApplications(closed);
        return endingLogged(code);
    };
    if (!platform.verifyRunningProcesses()) return ending(exitRunningCopy);

    write2logFile(_D("---------------------------------------------------------------------------\n\n"), false);
    write2logFile(_D("_tWinMain(): start, ParamCount() = ") + UnicodeString(platform.paramCount()), false);
    const LevelChoice level = choosePrivilegeLevel(platform, switches);
    if (level.ended) return ending(level.exitCode);
    // One run at a time, from here to the end: taken by the process that installs, not by
    // the first one of a relaunch, which only waits for it.
    if (!platform.takeRunLock()) {
        if (silent) log.entry(true, stringResList[idRunInProgress]);
        else platform.showMessage(stringResList[idRunInProgress], true);
        return ending(exitRunInProgress);
    }

    int code = runAtLevel(platform, switches, level.level, withSwitches, log, logChoice.file);
    write2logFile(_D("_tWinMain(): end"), false);
    return ending(code);
}
