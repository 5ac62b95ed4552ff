// The wizard's page flow: what "continue", "install", "finish", "back" and "cancel" do,
// the free-space gate, the folder dialog and the links of the white area.
#include "wizard/mainDlg.h"
#include "wizard/installFolder.h"
#include "wizard/installRun.h"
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

void TmainDlg::disableOptions()
{
    edProgramPath->SetEnabled(false);
    cbCreateDesktopIcon->SetEnabled(false);
    cbCreateStartMenuItem->SetEnabled(false);
    cbInstallForAllUsers->SetEnabled(false);
    cbStartProgAfterInstall->SetEnabled(false);
}

bool TmainDlg::chkFreeDiskSpace(int neededMegabytesAsked)
{
    UnicodeString folder = edProgramPath->Text();
    double freeMegabytes = getFreeDiskSpace(folder.c_str());
    // A disk that cannot be asked (the folder does not exist yet) passes.
    if (freeMegabytes == -1.0) return true;
    if (neededMegabytesAsked > freeMegabytes) {
        MessageDlg(stringResList[idNotEnoughSpace] + FloatToStrF(freeMegabytes, ffFixed, 3, 2), mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

void TmainDlg::btnOKClick(TObject*)
{
    switch (currentStep) {
    case 1: showOptionsPage(); break;
    case 2:
        if (!readyToInstall()) return;
        disableOptions();
        endInstallation(runInstallation());
        break;
    case 3: startProgramAndClose(); break;
    default: break;
    }
}

void TmainDlg::showOptionsPage()
{
    if (!chkFreeDiskSpace(neededMegabytes)) return;
    btnOK->SetCaption(stringResList[idInstall]);
    btnBack->SetVisible(true);
    btnBack->SetEnabled(true);
    PanelFirstStep->SetVisible(false);
    PanelSecondStep->SetVisible(true);
    enableOptions();
    currentStep = 2;
}

bool TmainDlg::readyToInstall()
{
    // Nothing is created for a folder that the installation could not finish or remove.
    InstallFolderCheck folder = checkInstallFolder(edProgramPath->Text());
    if (folder.refusalId != 0) {
        installOutcome = InstallOutcome::folderRefused;
        MessageDlg(installFolderRefusalText(folder, edProgramPath->Text()), mtError, {mbOK}, 0);
        return false;
    }
    if (!payloadIntact()) return false;
    // A folder that an installation of the other scope owns keeps that installation.
    int scopeConflict =
        scopeConflictId(folder.programFolder, cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers);
    if (scopeConflict != 0) {
        installOutcome = InstallOutcome::folderRefused;
        MessageDlg(stringResList[scopeConflict] + folder.programFolder, mtError, {mbOK}, 0);
        return false;
    }
    programPath = folder.programFolder;
    installOutcome = InstallOutcome::notEnoughSpace;
    if (!chkFreeDiskSpace(neededMegabytes)) return false;
    installOutcome = InstallOutcome::folderNotCreated;
    return makeProgramFolder();
}

bool TmainDlg::payloadIntact()
{
    // A damaged image would install damaged files: it ends here, before anything is written.
    // The check reads the whole payload; the window keeps answering meanwhile.
    cancelRequested_ = false;
    int damaged = -1;
    runOffWindowThread([&] { damaged = firstDamagedPayloadFile(payload, payloadCount); });
    if (cancelRequested_) {
        Close();
        return false;
    }
    if (damaged >= 0) {
        installOutcome = InstallOutcome::failed;
        MessageDlg(stringResList[idDamagedSetup] + payload[damaged].fileName, mtError, {mbOK}, 0);
        setSetupExitCode(exitDamagedPayload);
        Application->Terminate();
        return false;
    }
    return true;
}

bool TmainDlg::makeProgramFolder()
{
    // The record of the run starts with the folders made for it.
    journal_ = std::make_unique<InstallJournal>();
    journal_->setPerUser(!(cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers));
    if (!DirectoryExists(programPath) && !journal_->createFolders(programPath)) {
        journal_->rollback();
        journal_.reset();
        MessageDlg(stringResList[idFolderNotCreated], mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

void TmainDlg::endInstallation(const InstallRunResult& result)
{
    using Outcome = InstallRunResult::Outcome;
    if (result.outcome == Outcome::cancelled) {
        // The run was undone: the program ends as "cancel" ends it at any other step.
        installOutcome = InstallOutcome::notRun;
        Close();
        return;
    }
    if (!result.installed()) {
        installOutcome = result.outcome == Outcome::diskFull ? InstallOutcome::diskFull : InstallOutcome::failed;
        // Why, as far as the run could tell; the rights otherwise.
        MessageDlg(stringResList[result.closingMessageId], mtError, {mbOK}, 0);
        Application->Terminate();
    } else {
        installOutcome = result.outcome == Outcome::completed ? InstallOutcome::completed : InstallOutcome::completedWithErrors;
    }
    btnOK->SetCaption(stringResList[idFinish]);
    currentStep = 3;
    // "cancel" after the commit, while the entry's size was written: the run was complete.
    if (cancelRequested_) Close();
}

void TmainDlg::startProgramAndClose()
{
    if (!cbStartProgAfterInstall->Checked()) {
        Close();
        return;
    }
    if (mCreateProcess::createProcess(programPath + product::applicationFile, UnicodeString(), UnicodeString(),
                                      mCreateProcess::crProcShow, false, nullptr, nullptr) == 0) {
        Close();
        return;
    }
    MessageDlg(stringResList[idProgramNotStarted], mtError, {mbOK}, 0);
}

void TmainDlg::btnBackClick(TObject*)
{
    errorCount = 0;
    if (currentStep == 3) {
        Memo2->Lines()->Clear();
        enableOptions();
        btnOK->SetCaption(stringResList[idInstall]);
        currentStep = 2;
        focusPageStart();
        return;
    }
    currentStep = 1;
    btnBack->SetVisible(false);
    btnBack->SetEnabled(false);
    PanelFirstStep->SetVisible(true);
    PanelSecondStep->SetVisible(false);
    btnOK->SetCaption(stringResList[idContinue]);
    focusPageStart();
}

// After "back" the keys go to the page's first stop ("back" itself may be gone).
void TmainDlg::focusPageStart()
{
    if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
    ::SetFocus(Handle());
    focusFirstTabStop();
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
    // Owned by the wizard: it opens over it, and the wizard takes no input until it closes.
    if (SelectDirectory(stringResList[idSelectFolder], UnicodeString(), folder, folderDialogOptions, this))
        edProgramPath->SetText(IncludeTrailingPathDelimiter(folder));
    SetFormStyle(fsStayOnTop);
}

void TmainDlg::Label6Click(TObject*)
{
    UnicodeString mail = UnicodeString(_D("mailto:")) + productSettings::mailAddress + _D("?subject=vantrelDLSetup");
    ShellExecuteW(nullptr, L"open", mail.c_str(), nullptr, nullptr, SW_SHOW);
}

void TmainDlg::Label7Click(TObject*) { openInBrowser(productSettings::webAddress, stringResList[idBrowserKeyMissing]); }

void TmainDlg::Image2Click(TObject* Sender) { Label7Click(Sender); }
void TmainDlg::Image3Click(TObject* Sender) { Label7Click(Sender); }
