// The log viewer: a modeless dialog that shows a text log in a memo, with buttons to save
// it under a new name, delete the error log, clear the memo, list the error log's errors
// and open a log in the text editor. openLogForm keeps one dialog per file name.
#pragma once

#include "ComCtrls.h"
#include "ComCtrls2.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls2.h"
#include "logviewer/logView.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TLogLoader;

class TshowLogDlg;

// Posted to notifyWindow when a dialog that does not free itself is closed:
// wParam = the dialog's Tag, lParam = the dialog.
constexpr UINT WM_LOGDLG_CLOSED = WM_USER + 1021;  // 2045

// Option bits of the dialog; bits not listed have no effect.
namespace logDlgOptions {
constexpr unsigned short reportLoadError = 0x0001;  // a log that cannot be loaded on show is reported
constexpr unsigned short showProgress = 0x0002;     // ProgressBar1 visible
constexpr unsigned short showCounters = 0x0004;     // the byte and download counters visible
constexpr unsigned short fixedPitchFont = 0x0008;   // the memo uses "Courier new"
constexpr unsigned short showImage = 0x0010;        // the picture panel visible, larger minimum size
constexpr unsigned short hideSaveAs = 0x0020;
constexpr unsigned short hideClearLog = 0x0040;
constexpr unsigned short hideClearScreen = 0x0080;
constexpr unsigned short hideShowErrors = 0x0100;
constexpr unsigned short hideShowLog = 0x0200;
}  // namespace logDlgOptions

// One open dialog. `reserved` is -1 when the entry is made and not used by the viewer.
struct formMap {
    int reserved;
    TshowLogDlg* dialog;
};

// The open dialogs by the file name they were opened with (letter case counts).
extern std::map<UnicodeString, formMap> logFormMapList;

// The dialog that shows `fileName`: an open one is brought to the front (the options are
// then ignored and the file is not reloaded); otherwise a new one is made and shown.
TshowLogDlg* openLogForm(UnicodeString fileName, unsigned short options);

// Frees every open dialog; one that frees itself on close saves its geometry first, as its
// close button would. For the host's exit, while the language manager still exists.
void closeAllLogForms();

// A window rectangle made to fit the work area `work`: first its size is cut to the work
// area's (a width or height below zero counts as zero), then it is moved into it. A rectangle
// that fits already stays as it is. Computed without overflow for any values.
RECT clampToWorkArea(RECT window, RECT work);

// A window rectangle (screen coordinates) clamped to the work area of the monitor nearest to
// it, so that it lies wholly on that screen.
RECT windowOnScreen(RECT window);

// The rectangle of a stored place and size: a width or height below zero counts as zero, and
// a place so far right or down that the rectangle would pass the largest coordinate is moved
// back, keeping the size (windowOnScreen moves it onto a screen anyway).
RECT storedWindowRect(int left, int top, int width, int height);

// Size of the named file in bytes; 0 when it cannot be opened.
long long FileSizeByName(UnicodeString fileName);

// What the "show log" button asks of the system; tests replace it.
struct TLogEditorLauncher {
    // The program registered for the extension; same contract as FindExecutableEx.
    std::function<int(UnicodeString extension, UnicodeString& program)> findExecutable;
    // Starts `program` with the whole `commandLine`, shown.
    std::function<void(const UnicodeString& program, const UnicodeString& commandLine)> start;
};
// The launcher in use; a default-made one (both empty) puts the system's back.
TLogEditorLauncher& logEditorLauncher();

class TshowLogDlg : public TForm {
public:
    TshowLogDlg(TComponent* owner, unsigned short options);
    ~TshowLogDlg() override;

    TPanel* Panel1;
    TLogView* Memo1;
    TPanel* panelImage;
    TImage* Image1;
    TLabel* lblBytes;
    TLabel* lblBytesInfo;
    TLabel* lblNumOfDownloadsInfo;
    TLabel* lblNumOfDownloads;
    TProgressBar* ProgressBar1;
    TBitBtn* btnSAveAs;
    TBitBtn* btnClearLog;
    TBitBtn* btnClearScreen;
    TBitBtn* btnShowErrors;
    TButton* btnShowLog;
    TButton* Button1;
    TStatusBar* StatusBar1;
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog1;

    unsigned short dlgOptions;
    // True: closing saves the geometry and frees the dialog. False: closing only tells
    // notifyWindow (when set) and the dialog stays.
    bool freeOnClose;
    HWND notifyWindow;
    // The smallest size the user may give the window; also its default size. The width is
    // at least what the visible buttons need.
    int minWidth;
    int minHeight;
    // Stored as closed maximised: the first show maximises the window.
    bool showMaximized = false;
    // The file shown; set by openLogForm. Empty: the caption names the file.
    UnicodeString logFileName;

    // The restored (normal) place and size and whether the window is maximised.
    void saveDefaults();
    void readDefaults();

    // The caption. A caption other than the file's own name (a change of language gives the
    // dialog its translated title) keeps the file's name after it, so the window always says
    // which file it shows.
    void SetText(const UnicodeString& text) override;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCanResize(TObject* Sender, int& newWidth, int& newHeight, bool& resize);
    void FormClose(TObject* Sender, TCloseAction& action);
    void FormDestroy(TObject* Sender);
    void Memo1Change(TObject* Sender);
    void btnSAveAsClick(TObject* Sender);
    void btnClearLogClick(TObject* Sender);
    void btnClearScreenClick(TObject* Sender);
    void btnShowErrorsClick(TObject* Sender);
    void btnShowLogClick(TObject* Sender);
    void Button1Click(TObject* Sender);

    // True while a log is still reaching the memo (a big log comes in pieces, while the
    // windows go on answering).
    bool loading() const { return loader_ != nullptr; }

protected:
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Loading the log into the memo: small logs at once, big ones read and converted on a
    // worker thread and taken by the memo piece by piece from a timer, so that input and
    // painting come first. Lines that "show errors" adds meanwhile wait for the end of the log.
    void startLoading(const UnicodeString& fileName);
    void feedMemo();
    // Takes the rest of the log at once, waiting for the worker (for "save as ...").
    void finishLoading();
    void endLoading();
    void stopLoading();
    void appendBlock(const UnicodeString& block);
    std::unique_ptr<TLogLoader> loader_;
    UnicodeString loadingFile_;
    bool memoFull_ = false;  // the memo found no memory for a piece
    std::vector<UnicodeString> afterLoading_;

    void createComponents();
    void hideButtons();
    void applyStoredGeometry();
    // The window width at which the leftmost visible button keeps the left margin.
    int widthForButtons() const;
    UnicodeString shownFileName() const;
};
