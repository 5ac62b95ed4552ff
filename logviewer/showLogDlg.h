// The log viewer: a modeless dialog that shows a text log in its text view, with buttons to
// save it under a new name, delete the error log, clear the view, list the error log's
// errors and open a log in the text editor. openLogForm (logFormRegistry.h) keeps one dialog
// per file name.
//
// Errors: the dialog's buttons report what fails in a message box of their own (through
// TLanguage::MessageDlg, which the silent seam of classlib/Dialogs.h can answer); those that
// do say so below. Everything else returns its result.
#pragma once

#include "ComCtrls.h"
#include "ComCtrls2.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls2.h"
#include "logviewer/logEditor.h"
#include "logviewer/logFormRegistry.h"
#include "logviewer/logView.h"
#include "WindowGeometry.h"

#include <memory>

class TLogLoading;
class TLogTextTarget;

class TshowLogDlg;

// Posted to notifyWindow when a dialog that does not free itself is closed:
// wParam = the dialog's Tag, lParam = the dialog.
constexpr UINT WM_LOGDLG_CLOSED = WM_USER + 1021;  // 2045

// Option bits of the dialog; bits not listed have no effect.
namespace logDlgOptions {
constexpr unsigned short reportLoadError = 0x0001;  // a log that cannot be loaded on show is reported
constexpr unsigned short showProgress = 0x0002;     // ProgressBar1 visible
constexpr unsigned short showCounters = 0x0004;     // the byte and download counters visible
constexpr unsigned short fixedPitchFont = 0x0008;   // the text view (Memo1) uses "Courier new"
constexpr unsigned short showImage = 0x0010;        // the picture panel visible, larger minimum size
constexpr unsigned short hideSaveAs = 0x0020;
constexpr unsigned short hideClearLog = 0x0040;
constexpr unsigned short hideClearScreen = 0x0080;
constexpr unsigned short hideShowErrors = 0x0100;
constexpr unsigned short hideShowLog = 0x0200;
}  // namespace logDlgOptions

// Size of the named file in bytes; 0 when it cannot be opened.
long long FileSizeByName(UnicodeString fileName);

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
    // Loads the log; with logDlgOptions::reportLoadError a log that cannot be loaded is
    // reported in a message box.
    void FormShow(TObject* Sender);
    void FormCanResize(TObject* Sender, int& newWidth, int& newHeight, bool& resize);
    void FormClose(TObject* Sender, TCloseAction& action);
    void FormDestroy(TObject* Sender);
    void Memo1Change(TObject* Sender);
    // Shows the save dialog; a file that cannot be written is reported in a message box.
    void btnSAveAsClick(TObject* Sender);
    // Asks in a message box, then reports in one whether the error log was deleted.
    void btnClearLogClick(TObject* Sender);
    void btnClearScreenClick(TObject* Sender);
    // Adds the error log's error lines with their count and scrolls to them; an error log
    // that cannot be opened is reported in a message box.
    void btnShowErrorsClick(TObject* Sender);
    void btnShowLogClick(TObject* Sender);
    // "close", also pressed by Escape.
    void Button1Click(TObject* Sender);

    // True while a log is still reaching the view (a big log comes in pieces, while the
    // windows go on answering).
    bool loading() const;

protected:
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void startLoading(const UnicodeString& fileName);
    void feedView();
    // Takes the rest of the log at once, waiting for the worker (for "save as ...").
    void finishLoading();
    void loadingProgressed(bool ended, bool complete, std::size_t blockAt);
    void appendBlock(const UnicodeString& block);
    void reportNotLoaded(const UnicodeString& fileName);
    std::unique_ptr<TLogTextTarget> viewTarget_;
    std::unique_ptr<TLogLoading> loading_;

    void createComponents();
    void hideButtons();
    void applyStoredGeometry();
    // The window width at which the leftmost visible button keeps the left margin.
    int widthForButtons() const;
    UnicodeString shownFileName() const;
};
