#include "wizard/silentRun.h"
#include "wizard/installReporter.h"
#include "language/stringRes.h"
#include "winutil/installedProgramEntry.h"
#include "winutil/process.h"

#include "SilentUI.h"
#include "WinHandle.h"

UnicodeString installFolderFromLocation(const UnicodeString& installLocation)
{
    UnicodeString location = IncludeTrailingPathDelimiter(installLocation);
    UnicodeString tail = compID + _D("\\") + progID + _D("\\");
    // At least one character must remain before the tail: with a 10-character tail, a 13-character
    // location gives the 3-character folder "C:\", and a 10-character one gives the empty string.
    if (location.Length() <= tail.Length()) return UnicodeString();
    UnicodeString folder = location.SubString(1, location.Length() - tail.Length());
    if (!SameText(location.SubString(folder.Length() + 1, tail.Length()), tail)) return UnicodeString();
    return folder;
}

WizardPresets wizardPresets;

namespace {
void setFolder(TmainDlg& dlg, const UnicodeString& folder)
{
    dlg.edProgramPath->SetText(folder);
    dlg.programPath = IncludeTrailingPathDelimiter(folder) + compID + _D("\\") + progID + _D("\\");
}
}  // namespace

void applyWizardDefaults(TmainDlg& dlg)
{
    const WizardPresets& p = wizardPresets;
    if (p.currentUser) dlg.cbInstallForAllUsers->SetChecked(false);
    if (p.noDesktopIcon) dlg.cbCreateDesktopIcon->SetChecked(false);
    if (p.noStartMenu) dlg.cbCreateStartMenuItem->SetChecked(false);
    if (p.startAfterwards) dlg.cbStartProgAfterInstall->SetChecked(true);
    if (p.folderGiven) {
        setFolder(dlg, p.folder);
        return;
    }
    // Read after `currentUser` has cleared the box, so that the preset also decides which scope's
    // entry is searched.
    bool allUsers = dlg.cbInstallForAllUsers->Checked() && dlg.privilegeLevel == privAllUsers;
    UnicodeString earlier = installFolderFromLocation(readInstallLocation(allUsers ? EntryScope::AllUsers : EntryScope::CurrentUser));
    if (!earlier.IsEmpty()) setFolder(dlg, earlier);
}

TmainDlg::InstallOutcome runSilentInstall(const SilentInstallRequest& request, const SilentLogSink& log)
{
    TSilentModalUI silentUI(log);
    ScopedModalUI scope(&silentUI);

    // No window at all: the form keeps its state without windows, and the thread joins the
    // multithreaded apartment for the whole run, so that the folder and link calls find COM
    // ready and need no hidden apartment window (nothing here pumps messages for one).
    com_apartment com(COINIT_MULTITHREADED);
    ScopedWindowless noWindows;
    TmainDlg dlg(nullptr);
    dlg.privilegeLevel = request.level;
    dlg.registerInstallation = true;
    dlg.FormShow(nullptr);  // the proposed folder and the captions, as the wizard starts
    bool allUsers = request.allUsers && request.level == privAllUsers;
    UnicodeString folder = request.folder;
    if (!request.folderGiven) {
        folder = installFolderFromLocation(readInstallLocation(allUsers ? EntryScope::AllUsers : EntryScope::CurrentUser));
        if (folder.IsEmpty()) folder = dlg.edProgramPath->Text();
    }
    setFolder(dlg, folder);
    dlg.cbCreateDesktopIcon->SetChecked(request.desktopIcon);
    dlg.cbCreateStartMenuItem->SetChecked(request.startMenu);
    dlg.cbInstallForAllUsers->SetChecked(allUsers);
    dlg.cbStartProgAfterInstall->SetChecked(request.startAfterwards);

    // The run's lines go to the log; its messages, as every other, through the silent UI.
    LogReporter reporter(log);
    dlg.runReporter = &reporter;
    dlg.currentStep = 2;
    dlg.btnOKClick(nullptr);
    dlg.runReporter = nullptr;

    TmainDlg::InstallOutcome outcome = dlg.installOutcome;
    bool installed = outcome == TmainDlg::InstallOutcome::completed || outcome == TmainDlg::InstallOutcome::completedWithErrors;
    if (installed && request.startAfterwards) {
        UnicodeString program = dlg.programPath + progID + _D(".exe");
        if (mCreateProcess::createProcess(program, UnicodeString(), UnicodeString(), mCreateProcess::crProcShow, false,
                                          nullptr, nullptr) != 0)
            log(true, stringResList[idProgramNotStarted]);
    }
    return outcome;
}
