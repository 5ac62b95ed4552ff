// TmainDlg: the setup wizard's form, its components and shared members.
#pragma once

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "LinkLabel.h"
#include "payload/payloadTable.h"
#include "setupstate/privileges.h"
#include "winutil/stringIds.h"

#include <atomic>
#include <functional>
#include <memory>

class InstallJournal;
class InstallReporter;
class TZLibWrapper;
struct InstallPlan;
struct InstallRunResult;
enum class InstallRunStep;  // wizard/installRun.h

class TmainDlg : public TForm {
public:
    explicit TmainDlg(TComponent* owner);
    ~TmainDlg() override;

    // Components, as the form designer lays them out.
    TPanel* Panel1;
    TShape* Shape1;
    TLabel* STATIC_PROGNAME;
    TLabel* Label2;  // the maker's notice line
    TImage* Image2;
    TImage* Image3;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLinkLabel* Label6;  // the mail and web links: windows, so that Tab reaches them
    TLinkLabel* Label7;
    TPanel* PanelFirstStep;
    TMemo* Memo1;
    TCheckBox* cbAgree;
    TPanel* PanelSecondStep;
    TLabel* Label1;
    TEdit* edProgramPath;
    TButton* btnGetInstallFolder;
    TCheckBox* cbCreateDesktopIcon;
    TCheckBox* cbCreateStartMenuItem;
    TCheckBox* cbInstallForAllUsers;
    TCheckBox* cbStartProgAfterInstall;
    TMemo* Memo2;
    TButton* btnOK;
    TButton* btnCancel;
    TButton* btnBack;
    TStatusBar* StatusBar1;
    TBalloonHint* BalloonHint1;
    TOpenDialog* OpenDialog1;

    // 1 licence page, 2 folder and options page, 3 installed.
    int currentStep = 1;
    // Failed steps of the installation run.
    int errorCount = 0;
    // Installation folder + compID + "\" + progID + "\".
    UnicodeString programPath;
    privileges privilegeLevel = privNormalUser;
    // The program itself (not a test) sets it: a successful run then enters the installation
    // in the system's list of installed programs.
    bool registerInstallation = false;
    // How the last "install" ended: what a run without windows turns into its exit code.
    enum class InstallOutcome { notRun, folderRefused, notEnoughSpace, folderNotCreated, failed, diskFull, completedWithErrors, completed };
    InstallOutcome installOutcome = InstallOutcome::notRun;
    // The string id of the message that closed the last failed run (the run's result
    // gives it): why it failed, as far as the run could tell, else the rights.
    int installFailureId = idInstallFailedRights;
    // The payload that "install" checks and installs: the embedded one (tests give a copy).
    const PayloadFile* payload = payloadFiles;
    int payloadCount = payloadFileCount;

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnBackClick(TObject* Sender);
    void focusPageStart();
    void btnCancelClick(TObject* Sender);
    void cbAgreeClick(TObject* Sender);
    void btnGetInstallFolderClick(TObject* Sender);
    void Label6Click(TObject* Sender);
    void Label7Click(TObject* Sender);
    void Image2Click(TObject* Sender);
    void Image3Click(TObject* Sender);
    // False when the disk of the typed folder has less free space than asked (the user is told).
    bool chkFreeDiskSpace(int neededMegabytes);

    // The installation run for the typed folder and the options as the boxes show them
    // (InstallRun, on this thread), with a summary message. False when the folder is
    // refused, the run failed or was cancelled.
    bool unzipFiles();
    // Creates a folder with its parents; tells the user and counts the error when it cannot.
    bool createDir(UnicodeString path);

    // True while "install" runs; "cancel" and closing the window then stop the run after
    // the file being written, undo it and end the program.
    bool installRunning() const { return installRunning_; }
    // Test seam: called on the run's thread before each payload file with its index, and
    // after the last one with the number of files.
    std::function<void(int fileIndex)> beforePayloadFile;
    // ... and before each later step at which a "cancel" stops the run.
    std::function<void(InstallRunStep step)> beforeRunStep;
    // Where the run reports; the form's memo and message boxes when none is set (a silent
    // run sets its log).
    InstallReporter* runReporter = nullptr;

    // Writes one payload file's chunk array to `zipPath` (the installed file's path + ".zip"),
    // decompresses it beside it and reports both steps in Memo2. False on failure, which
    // also counts in errorCount.
    bool unzipChunkedFile(TZLibWrapper* tz, unsigned char** chunks, unsigned numChunks, unsigned chunkSize,
                          unsigned lastChunkSize, UnicodeString zipPath);
    // The same for a payload kept in one array.
    bool unzipFile(TZLibWrapper* tz, unsigned char* data, unsigned length, UnicodeString zipPath);

protected:
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // What the current installation changed: made by "install" before it creates the
    // program folder, ended (committed or rolled back) by the run.
    std::unique_ptr<InstallJournal> journal_;

    bool installRunning_ = false;
    std::atomic<bool> cancelRequested_{false};

    void createComponents();
    // The parts of the form, each with its components: the maker's information and links
    // on the left, the two pages, the buttons and the status bar below them.
    void createInformationArea();
    // The left area's colours: the design's, or the system's in a high-contrast scheme.
    void applyAreaColours();
    void createLicencePage();
    void createOptionsPage();
    void createButtons();
    void fitCaptions();
    // "install": the plan from the checked folder and the boxes, made here on the window
    // thread, and the run on a thread of its own through runOffWindowThread.
    InstallRunResult runInstallation();
    // Runs `work` on a thread of its own while this one keeps the window answering, with
    // "install" and "back" disabled and "cancel" asking the work to stop; without a window
    // (a silent run) on this thread. Rethrows what the work threw.
    void runOffWindowThread(const std::function<void()>& work);
    // Closing the form during the run only asks the run to stop.
    void closeDuringRun(TObject* Sender, TCloseAction& action);
    // The plan for `programFolder` (checked) and the options as the boxes show them.
    InstallPlan planFromForm(const UnicodeString& programFolder) const;
    // The typed folder checked and planned, with its program folder into programPath;
    // false when the folder is refused (the user is told).
    bool planRun(InstallPlan& plan);
    // Runs the engine for `plan` with the form's reporter and cancel, here or (offThread)
    // through runOffWindowThread; the result's counts go to errorCount and installFailureId.
    InstallRunResult runPlan(const InstallPlan& plan, bool offThread);
    // The folder edit and the check boxes as the second page offers them.
    void enableOptions();
    // ... and as they stay while "install" runs and after it.
    void disableOptions();
    // The steps of the wizard's main button: "continue" on the licence page, the checks
    // of "install" before anything is written (false when one stops it: the user was told
    // or the wizard ends), the program folder with the run's record, what the wizard does
    // with the run's result, and "finish".
    void showOptionsPage();
    bool readyToInstall();
    bool payloadIntact();
    bool makeProgramFolder();
    void endInstallation(const InstallRunResult& result);
    void startProgramAndClose();
    // The report of an extraction: the memo line and, for a failure, the error count and
    // the cause that `error` (the failed call's system error code) shows.
    bool finishExtraction(bool extracted, const UnicodeString& zipPath, DWORD error = 0);
};

extern TmainDlg* mainDlg;
// Private to the wizard's module, read by all of its code.
extern const UnicodeString compID;
extern const UnicodeString progID;
