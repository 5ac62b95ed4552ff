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
struct InstallPlan;
class TZLibWrapper;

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
    enum class InstallOutcome { notRun, folderRefused, notEnoughSpace, folderNotCreated, failed, completedWithErrors, completed };
    InstallOutcome installOutcome = InstallOutcome::notRun;
    // The string id of the message that closes a failed run: why it failed, as far as the
    // run could tell (a file in use, a full disk, something in the way), else the rights.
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

    // The installation run: folders, old copies, the payload, the preference file, the
    // links and the uninstall description, with a summary message. False when an
    // extraction failed.
    bool unzipFiles();
    // Creates a folder with its parents; tells the user and counts the error when it cannot.
    bool createDir(UnicodeString path);

    // True while "install" runs; "cancel" and closing the window then stop the run after
    // the file being written, undo it and end the program.
    bool installRunning() const { return installRunning_; }
    // Test seam: called on the run's thread before each payload file with its index, and
    // after the last one with the number of files.
    std::function<void(int fileIndex)> beforePayloadFile;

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
    // "install": unzipFiles through runOffWindowThread.
    bool runInstallation();
    // Runs `work` on a thread of its own while this one keeps the window answering, with
    // "install" and "back" disabled and "cancel" asking the work to stop; without a window
    // (a silent run) on this thread. Rethrows what the work threw.
    void runOffWindowThread(const std::function<void()>& work);
    // Between two payload files: true when the run is to stop there (the user cancelled).
    bool installCancelled(int fileIndex);
    // Closing the form during the run only asks the run to stop.
    void closeDuringRun(TObject* Sender, TCloseAction& action);
    // Moves the old copies out of the way of the new ones; false when one is in use.
    bool setOldCopiesAside(InstallJournal& journal);
    // Puts back what a failed run changed and reports each step in the memo.
    void rollBack(InstallJournal& journal);
    // The steps of the installation run, each reporting in the memo and counting its errors.
    // Every folder and name of the run, with the typed folder's program folder into
    // programPath; false when the folder is refused (the user is told).
    bool planRun(InstallPlan& plan);
    // The payload files in their order; false at the first failure or a cancel.
    bool extractPayload(TZLibWrapper* tz);
    void writePreferenceFile(const InstallPlan& plan);
    // The desktop link and the start menu's two links, as the options ask.
    void createLinks(const InstallPlan& plan);
    // "unInstall.ini"; false when a key could not be written.
    bool writeUninstallDescription(const InstallPlan& plan);
    // The entry in the system's list of installed programs.
    void addInstalledProgramEntry(const InstallPlan& plan);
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
    void endInstallation(bool installed);
    void startProgramAndClose();
    // The report of an extraction: the memo line and, for a failure, the error count and
    // the cause that `error` (the failed call's system error code) shows.
    bool finishExtraction(bool extracted, const UnicodeString& zipPath, DWORD error = 0);
    // Stops the run before anything changed, for `path` that is in the way.
    bool inTheWay(const UnicodeString& path);
};

extern TmainDlg* mainDlg;
// Private to the wizard's module, read by all of its code.
extern const UnicodeString compID;
extern const UnicodeString progID;
