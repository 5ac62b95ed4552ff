#include "startup/startup.h"
#include "startup/exitCodes.h"
#include "startup/elevation.h"
#include "startup/procInfo.h"
#include "language/stringRes.h"
#include "winutil/trace.h"
#include "wizard/mainDlg.h"

#include "Forms.h"
#include "Themes.h"

namespace {
UnicodeString ownFileWithExtension(const wchar_t* extension)
{
    UnicodeString exe = ParamStr(0);
    return IncludeTrailingPathDelimiter(ExtractFilePath(exe)) + ChangeFileExt(ExtractFileName(exe), extension);
}
}  // namespace

namespace {
int requestedExitCode = exitNormal;
}  // namespace

void setSetupExitCode(int code) { requestedExitCode = code; }
int setupExitCode() { return requestedExitCode; }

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

int setupMain(StartupPlatform& platform)
{
    platform.createStringRes();
    if (!platform.verifyRunningProcesses()) return exitRunningCopy;

    write2logFile(_D("---------------------------------------------------------------------------\n\n"), false);
    write2logFile(_D("_tWinMain(): start, ParamCount() = ") + UnicodeString(platform.paramCount()), false);

    m_osVersion::osVersion version = platform.getWinVersion();
    TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeLimited;
    int isAdmin = 0;

    if (version < m_osVersion::osWin2003) {
        // No user account control: an administrator installs for all users at once.
        bool admin = platform.getProcessElevation(&elevationType, &isAdmin) != 0 && isAdmin != 0;
        platform.runSetup(admin ? privAllUsers : privNormalUser);
    } else {
        int count = platform.paramCount();
        for (int i = 0; i < count; ++i)
            write2logFile(_D("_tWinMain():_tWinMain start, ParamStr( ") + UnicodeString(i) + _D(") = ") + platform.paramStr(i), false);

        if (count >= 1 && platform.paramStr(1).LowerCase() == _D("second")) {
            write2logFile(_D("_tWinMain():ENV_MUTEX exists -> second run"), false);
            write2logFile(_D("_tWinMain():call runSetup()"), false);
            platform.runSetup(privAllUsers);
        } else {
            write2logFile(_D("_tWinMain():ENV_MUTEX does not exists -> first run"), false);
            write2logFile(_D("_tWinMain():call GetProcessElevation()"), false);
            if (platform.getProcessElevation(&elevationType, &isAdmin) != 0 && isAdmin != 0) {
                write2logFile(_D("_tWinMain():GetProcessElevation() returned true"), false);
                write2logFile(_D("_tWinMain():call runElevated()"), false);
                if (!platform.runElevated(UnicodeString(), UnicodeString(), UnicodeString(), UnicodeString(),
                                          UnicodeString(), UnicodeString())) {
                    write2logFile(_D("_tWinMain():runElevated() returned false"), false);
                    write2logFile(_D("_tWinMain():call runSetup()"), false);
                    platform.runSetup(privNormalUser);
                }
            } else {
                write2logFile(_D("_tWinMain():GetProcessElevation() returned false"), false);
                write2logFile(_D("_tWinMain():call runSetup()"), false);
                platform.runSetup(privNormalUser);
            }
        }
    }
    write2logFile(_D("_tWinMain(): end"), false);
    return setupExitCode();
}
