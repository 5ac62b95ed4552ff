// The wizard's page flow: what "continue", "install", "finish", "back" and "cancel" do,
// the free-space gate, the folder dialog and the links of the white area.
#include "wizard/mainDlg.h"
#include "wizard/installFolder.h"
#include "wizard/installJournal.h"
#include "wizard/installScope.h"
#include "wizard/payloadCheck.h"
#include "product/names.h"
#include "product/productSettings.h"
#include "language/stringRes.h"
#include "setupstate/exitCodes.h"
#include "winutil/folders.h"
#include "winutil/process.h"
#include "winutil/registry.h"

#include <shellapi.h>

namespace {
constexpr int neededMegabytes = 20;
// New-folder button, edit box, network shares, new dialog style, validation; no files.
constexpr TSelectDirExtOpts folderDialogOptions = 47;
}  // namespace

void TmainDlg::enableOptions()
{
    edProgramPath->SetEnabled(true);
    cbCreateDesktopIcon->SetEnabled(true);
    cbCreateStartMenuItem->SetEnabled(true);
    cbStartProgAfterInstall->SetEnabled(true);
    cbInstallForAllUsers->SetEnabled(privilegeLevel == privAllUsers);
}

bool TmainDlg::chkFreeDiskSpace(int neededMegabytesAsked)
{
    UnicodeString folder = edProgramPath->Text();
    double freeMegabytes = getFreeDiskSpace(folder.c_str());
    // A disk that cannot be asked (the folder does not exist yet) passes.
    if (freeMegabytes == -1.0) return true;
    if (neededMegabytesAsked > freeMegabytes) {
        MessageDlg(stringResList[12] + FloatToStrF(freeMegabytes, ffFixed, 3, 2), mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

void TmainDlg::btnOKClick(TObject*)
{
    switch (currentStep) {
    case 1:
        if (!chkFreeDiskSpace(neededMegabytes)) return;
        btnOK->SetCaption(stringResList[10]);
        btnBack->SetVisible(true);
        btnBack->SetEnabled(true);
        PanelFirstStep->SetVisible(false);
        PanelSecondStep->SetVisible(true);
        enableOptions();
        currentStep = 2;
        break;
    case 2: {
        // Nothing is created for a folder that the installation could not finish or remove.
        InstallFolderCheck folder = checkInstallFolder(edProgramPath->Text());
        if (folder.refusalId != 0) {
            installOutcome = InstallOutcome::folderRefused;
            MessageDlg(installFolderRefusalText(folder, edProgramPath->Text()), mtError, {mbOK}, 0);
            return;
        }
        // A damaged image would install damaged files: it ends here, before anything is written.
        // The check reads the whole payload; the window keeps answering meanwhile.
        cancelRequested_ = false;
        int damaged = -1;
        runOffWindowThread([&] { damaged = firstDamagedPayloadFile(payload, payloadCount); });
        if (cancelRequested_) {
            Close();
            return;
        }
        if (damaged >= 0) {
            installOutcome = InstallOutcome::failed;
            MessageDlg(stringResList[44] + payload[damaged].fileName, mtError, {mbOK}, 0);
            setSetupExitCode(exitDamagedPayload);
            Application->Terminate();
            return;
        }
        // A folder that an installation of the other scope owns keeps that installation.
        int scopeConflict =
            scopeConflictId(folder.programFolder, cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers);
        if (scopeConflict != 0) {
            installOutcome = InstallOutcome::folderRefused;
            MessageDlg(stringResList[scopeConflict] + folder.programFolder, mtError, {mbOK}, 0);
            return;
        }
        programPath = folder.programFolder;
        installOutcome = InstallOutcome::notEnoughSpace;
        if (!chkFreeDiskSpace(neededMegabytes)) return;
        installOutcome = InstallOutcome::folderNotCreated;
        // The record of the run starts with the folders made for it.
        journal_ = std::make_unique<InstallJournal>();
        if (!DirectoryExists(programPath) && !journal_->createFolders(programPath)) {
            journal_->rollback();
            journal_.reset();
            MessageDlg(stringResList[14], mtError, {mbOK}, 0);
            return;
        }
        edProgramPath->SetEnabled(false);
        cbCreateDesktopIcon->SetEnabled(false);
        cbCreateStartMenuItem->SetEnabled(false);
        cbInstallForAllUsers->SetEnabled(false);
        cbStartProgAfterInstall->SetEnabled(false);
        bool installed = runInstallation();
        if (cancelRequested_ && !installed) {
            // The run was undone: the program ends as "cancel" ends it at any other step.
            installOutcome = InstallOutcome::notRun;
            Close();
            return;
        }
        if (!installed) {
            installOutcome = InstallOutcome::failed;
            // Why, as far as the run could tell; id 15 (rights) otherwise.
            MessageDlg(stringResList[installFailureId], mtError, {mbOK}, 0);
            Application->Terminate();
        } else {
            installOutcome = errorCount == 0 ? InstallOutcome::completed : InstallOutcome::completedWithErrors;
        }
        btnOK->SetCaption(stringResList[11]);
        currentStep = 3;
        // "cancel" after the last file, while the links were made: the run was complete.
        if (cancelRequested_) Close();
        break;
    }
    case 3:
        if (!cbStartProgAfterInstall->Checked()) {
            Close();
            return;
        }
        if (mCreateProcess::createProcess(programPath + product::applicationFile, UnicodeString(), UnicodeString(),
                                          mCreateProcess::crProcShow, false, nullptr, nullptr) == 0) {
            Close();
            return;
        }
        MessageDlg(stringResList[16], mtError, {mbOK}, 0);
        break;
    default:
        break;
    }
}

void TmainDlg::btnBackClick(TObject*)
{
    errorCount = 0;
    if (currentStep == 3) {
        Memo2->Lines()->Clear();
        enableOptions();
        btnOK->SetCaption(stringResList[10]);
        currentStep = 2;
        return;
    }
    currentStep = 1;
    btnBack->SetVisible(false);
    btnBack->SetEnabled(false);
    PanelFirstStep->SetVisible(true);
    PanelSecondStep->SetVisible(false);
    btnOK->SetCaption(stringResList[8]);
}

void TmainDlg::btnCancelClick(TObject*) { Close(); }

void TmainDlg::cbAgreeClick(TObject*) { btnOK->SetEnabled(cbAgree->Checked()); }

void TmainDlg::btnGetInstallFolderClick(TObject*)
{
    // Start from the typed folder or its nearest existing parent.
    UnicodeString folder = edProgramPath->Text();
    while (!DirectoryExists(folder)) {
        UnicodeString parent = ExtractFilePath(ExcludeTrailingPathDelimiter(folder));
        if (parent == folder) break;
        folder = parent;
    }
    folder = ExpandFileName(folder);
    // The dialog must be able to come in front of the always-on-top wizard.
    SetFormStyle(fsNormal);
    if (SelectDirectory(stringResList[18], UnicodeString(), folder, folderDialogOptions, nullptr))
        edProgramPath->SetText(IncludeTrailingPathDelimiter(folder));
    SetFormStyle(fsStayOnTop);
}

void TmainDlg::Label6Click(TObject*)
{
    UnicodeString mail = UnicodeString(_D("mailto:")) + productSettings::mailAddress + _D("?subject=vantrelDLSetup");
    ShellExecuteW(nullptr, L"open", mail.c_str(), nullptr, nullptr, SW_SHOW);
}

void TmainDlg::Label7Click(TObject*)
{
    UnicodeString browser = getDefaultBrowserPath();
    if (browser.IsEmpty()) {
        MessageDlg(stringResList[17], mtError, {mbOK}, 0);
        return;
    }
    // The browser's path is quoted, so that a path with blanks cannot start another program.
    WinExec(browserCommandLine(browser, productSettings::webAddress).c_str(), SW_SHOW);
}

void TmainDlg::Image2Click(TObject* Sender) { Label7Click(Sender); }
void TmainDlg::Image3Click(TObject* Sender) { Label7Click(Sender); }
