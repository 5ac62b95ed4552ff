// An installation without windows: the wizard's form is made but never shown, the
// answers come from the caller (the command line), and every line of the progress memo
// and every message goes to a log sink.
#pragma once

#include "wizard/mainDlg.h"

#include <functional>

struct SilentInstallRequest {
    privileges level = privNormalUser;
    bool allUsers = false;      // needs level privAllUsers
    bool folderGiven = false;   // otherwise: the folder of an earlier installation, else the wizard's proposal
    UnicodeString folder;       // what the folder field would hold (the part above compID)
    bool desktopIcon = true;
    bool startMenu = true;
    bool startAfterwards = false;
};

// Answers given on the command line to the wizard that shows (not silent).
struct WizardPresets {
    bool folderGiven = false;
    UnicodeString folder;
    bool currentUser = false;
    bool noDesktopIcon = false;
    bool noStartMenu = false;
    bool startAfterwards = false;
};
extern WizardPresets wizardPresets;

// Called when the wizard shows: the folder field takes the presets' folder, else the
// folder of an earlier installation that the system's list of installed programs names;
// the options follow the presets.
void applyWizardDefaults(TmainDlg& dlg);

// `error` marks error lines.
using SilentLogSink = std::function<void(bool error, const UnicodeString& line)>;

// The folder field's value for an upgrade: an earlier installation's program folder
// without compID\progID\, or the empty string when `installLocation` is not one.
UnicodeString installFolderFromLocation(const UnicodeString& installLocation);

// Runs the wizard's "install" step with the request's answers (and "finish" when the
// program is to be started); returns how the installation ended.
TmainDlg::InstallOutcome runSilentInstall(const SilentInstallRequest& request, const SilentLogSink& log);
