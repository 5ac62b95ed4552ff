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
    UnicodeString logFile = silent ? unattendedLogFile(switches) : UnicodeString();
    int logRefusal = 0;
    if (silent && !switches.logFile.IsEmpty() && switches.error.IsEmpty() && !switches.help) {
        logRefusal = logFileRefusal(logFile);
        if (logRefusal != 0) {
            SetupSwitches withoutLog = switches;
            withoutLog.logFile = UnicodeString();
            logFile = unattendedLogFile(withoutLog);
        }
    }
    TAppLog log(logFile);
    TSilentModalUI silentUI([&log](bool error, const UnicodeString& text) { log.entry(error, text); });
    std::unique_ptr<ScopedModalUI> silentScope;
    if (silent) silentScope = std::make_unique<ScopedModalUI>(&silentUI);
    auto ending = [&](int code) {
        if (silent) log.info(_D("vantrelDLSetup: exit code ") + UnicodeString(code) + _D(", log ") + logFile);
        return code;
    };

    if (!switches.error.IsEmpty() || switches.help) {
        bool bad = !switches.error.IsEmpty();
        if (silent) {
            if (bad) log.entry(true, stringResList[61] + switches.error);
            return ending(exitBadCommandLine);  // nobody could read the usage text
        }
        platform.showMessage(bad ? stringResList[61] + switches.error + _D("\r\n\r\n") + setupUsageText() : setupUsageText(), bad);
        return bad ? exitBadCommandLine : exitNormal;
    }
    if (logRefusal != 0) {
        log.entry(true, stringResList[logRefusal] + switches.logFile);
        return ending(exitBadCommandLine);
    }
    if (silent) log.info(_D("vantrelDLSetup: start ") + switches.switchText);

    if (!platform.verifyRunningProcesses()) return ending(exitRunningCopy);

    write2logFile(_D("---------------------------------------------------------------------------\n\n"), false);
    write2logFile(_D("_tWinMain(): start, ParamCount() = ") + UnicodeString(platform.paramCount()), false);

    m_osVersion::osVersion version = platform.getWinVersion();
    TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeLimited;
    int isAdmin = 0;
    privileges level = privNormalUser;
    const bool currentUserOnly = switches.scope == SetupSwitches::Scope::CurrentUser;

    if (version < m_osVersion::osWin2003) {
        // No user account control: an administrator installs for all users at once.
        bool admin = platform.getProcessElevation(&elevationType, &isAdmin) != 0 && isAdmin != 0;
        level = admin ? privAllUsers : privNormalUser;
    } else {
        int count = platform.paramCount();
        for (int i = 0; i < count; ++i)
            write2logFile(_D("_tWinMain():_tWinMain start, ParamStr( ") + UnicodeString(i) + _D(") = ") + platform.paramStr(i), false);

        if (switches.relaunched) {
            write2logFile(_D("_tWinMain():ENV_MUTEX exists -> second run"), false);
            write2logFile(_D("_tWinMain():call runSetup()"), false);
            level = privAllUsers;
        } else if (silent && currentUserOnly) {
            // A silent installation for the current user needs no elevation.
            level = privNormalUser;
        } else {
            write2logFile(_D("_tWinMain():ENV_MUTEX does not exists -> first run"), false);
            write2logFile(_D("_tWinMain():call GetProcessElevation()"), false);
            const int answer = platform.getProcessElevation(&elevationType, &isAdmin);
            // A silent start that holds a full administrator token already (an elevated
            // prompt, a deployment agent running as SYSTEM) installs here: a relaunch would
            // only start a copy of itself and wait for it.
            const bool installHere = silent && silentStartFor(answer, elevationType, isAdmin) == SilentStart::installHere;
            if (installHere) {
                write2logFile(_D("_tWinMain():GetProcessElevation() returned true"), false);
                write2logFile(_D("_tWinMain():full administrator token -> no relaunch"), false);
            } else if (answer != 0 && isAdmin != 0) {
                write2logFile(_D("_tWinMain():GetProcessElevation() returned true"), false);
                write2logFile(_D("_tWinMain():call runElevated()"), false);
                if (silent) {
                    // The elevated instance does the installation; its exit code is this one's.
                    DWORD code = 0;
                    UnicodeString parameters = _D("second paramStr version user environ ") + switches.switchText;
                    if (platform.runElevatedAndWait(parameters, code)) {
                        write2logFile(_D("_tWinMain(): end"), false);
                        return ending(static_cast<int>(code));
                    }
                    write2logFile(_D("_tWinMain():runElevated() returned false"), false);
                } else {
                    // The switches go with the relaunch, after its own words.
                    UnicodeString lastWord = switches.switchText.IsEmpty() ? UnicodeString() : _D("environ ") + switches.switchText;
                    if (platform.runElevated(UnicodeString(), UnicodeString(), UnicodeString(), UnicodeString(),
                                             UnicodeString(), lastWord)) {
                        write2logFile(_D("_tWinMain(): end"), false);
                        return exitNormal;
                    }
                    write2logFile(_D("_tWinMain():runElevated() returned false"), false);
                }
            } else {
                write2logFile(_D("_tWinMain():GetProcessElevation() returned false"), false);
            }
            write2logFile(_D("_tWinMain():call runSetup()"), false);
            level = installHere ? privAllUsers : privNormalUser;
        }
    }

    int code = exitNormal;
    if (switches.scope == SetupSwitches::Scope::AllUsers && level != privAllUsers && withSwitches) {
        // All users were asked for, and this process may not install for them.
        if (silent) log.entry(true, stringResList[62]);
        else platform.showMessage(stringResList[62], true);
        code = exitElevationRefused;
    } else if (!withSwitches) {
        platform.runSetup(level);
        code = setupExitCode();
    } else if (silent) {
        code = platform.runSilentSetup(level, switches, logFile);
    } else {
        code = platform.runSetupWithSwitches(level, switches);
    }
    write2logFile(_D("_tWinMain(): end"), false);
    return ending(code);
}
