// Modal user interface: message dialogs and the folder dialog, all through one
// replaceable service so that tests can answer them.
//
// Errors in classlib: failures of the system come as exceptions (Exception and its kinds,
// EOSError with the system's text) where the class library throws, and otherwise as
// results (false, -1, an empty string), as each declaration says. A classlib function
// shows a message box only when its declaration says so: the functions below, and
// TApplication::ShowException. Every message box of the programs is shown through
// showMessageBox, which the localised TLanguage::MessageDlg builds on too; the silent run
// and the tests answer them by replacing the service (setModalUI).
#pragma once

#include "Controls.h"

#include <initializer_list>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons) *this << b;
    }
    TMsgDlgButtons& operator<<(TMsgDlgBtn button)
    {
        bits_ |= 1u << button;
        return *this;
    }
    bool Contains(TMsgDlgBtn button) const { return (bits_ & (1u << button)) != 0; }
    unsigned bits() const { return bits_; }
    bool operator==(const TMsgDlgButtons& other) const { return bits_ == other.bits_; }

private:
    unsigned bits_ = 0;
};

// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

// The caption of a dialog of this type ("Error", "Information", ...).
UnicodeString messageDlgTitle(TMsgDlgType type);

struct MessageRequest {
    UnicodeString title;
    UnicodeString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons;
    // Captions by button kind; a kind without one keeps the dialog's own caption.
    std::vector<std::pair<TMsgDlgBtn, UnicodeString>> buttonCaptions;
    // The button that Enter presses; one that is not among `buttons`: the first button.
    TMsgDlgBtn defaultButton = mbOK;
};

// Options of the folder dialog, bit i of the set is option i.
enum TSelectDirExtOpt { sdNewFolder, sdShowEdit, sdShowShares, sdNewUI, sdShowFiles, sdValidateDir };
using TSelectDirExtOpts = unsigned;

struct FolderRequest {
    UnicodeString caption;
    UnicodeString root;
    UnicodeString startFolder;
    TSelectDirExtOpts options = 0;
    HWND owner = nullptr;
};

// The system's open and save dialogs. Filter: "description|pattern|description|pattern...".
struct FileRequest {
    UnicodeString title;
    UnicodeString filter;
    int filterIndex = 1;  // 1-based, as the class library counts
    UnicodeString initialDir;
    UnicodeString fileName;
    UnicodeString defaultExt;
    bool overwritePrompt = false;  // save only
    bool fileMustExist = false;    // open only
    bool resizable = true;
    HWND owner = nullptr;
};
using SaveFileRequest = FileRequest;
using OpenFileRequest = FileRequest;

class ModalUI {
public:
    virtual ~ModalUI() = default;
    // Returns the modal result of the pressed button.
    virtual int messageBox(const MessageRequest& request) = 0;
    // True with the chosen folder when the user confirmed.
    virtual bool selectFolder(const FolderRequest& request, UnicodeString& chosen) = 0;
    // True with the chosen file name when the user confirmed.
    virtual bool saveFile(const SaveFileRequest& request, UnicodeString& chosen) = 0;
    virtual bool openFile(const OpenFileRequest& request, UnicodeString& chosen) = 0;
};

// Gives the keys back when a modal box closes: the window that was active is active again,
// with the focus on the control that had it (disabling the owner while the box runs takes
// the focus away from it, and the system would give it to the frame).
class ScopedFocusReturn {
public:
    ScopedFocusReturn() : active_(GetActiveWindow()), focus_(GetFocus()) {}
    ~ScopedFocusReturn();
    ScopedFocusReturn(const ScopedFocusReturn&) = delete;
    ScopedFocusReturn& operator=(const ScopedFocusReturn&) = delete;

private:
    HWND active_;
    HWND focus_;
};

ModalUI& modalUI();
// Puts a replacement in place (nullptr: the real dialogs again); returns the previous one.
ModalUI* setModalUI(ModalUI* replacement);

// The one entry point of every message box: the request through the modal-UI service, on
// the window thread. Returns the modal result of the pressed button.
int showMessageBox(const MessageRequest& request);
// Shows a message box: the class library's message dialog, titled by its type.
int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// Shows a message box titled by the application, with "OK".
void ShowMessage(const UnicodeString& message);
// Shows the folder dialog; on confirmation `directory` is the chosen folder.
bool SelectDirectory(const UnicodeString& caption, const UnicodeString& root, UnicodeString& directory,
                     TSelectDirExtOpts options, TWinControl* parent = nullptr);

// What the open and save dialogs share: the filter, the folder and the name they start
// with, and the name the user chose.
class TFileDialog : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString FileName;
    UnicodeString Filter;
    int FilterIndex = 1;
    UnicodeString InitialDir;
    UnicodeString Title;
    UnicodeString DefaultExt;
    // The dialog window can be resized by the user.
    bool EnableSizing = true;

protected:
    FileRequest request(HWND owner) const;
    // FileName becomes `chosen` when the user confirmed.
    bool accept(bool confirmed, const UnicodeString& chosen);
};

// Asks the modal-UI service for an existing file to open.
class TOpenDialog : public TFileDialog {
public:
    using TFileDialog::TFileDialog;
    bool FileMustExist = false;
    // True with FileName set when the user confirmed.
    bool Execute(HWND owner = nullptr);
};

// Asks the modal-UI service for a file name to save under.
class TSaveDialog : public TFileDialog {
public:
    using TFileDialog::TFileDialog;
    bool OverwritePrompt = false;
    // True with FileName set when the user confirmed.
    bool Execute(HWND owner = nullptr);
};

class TBalloonHint : public TComponent {
public:
    using TComponent::TComponent;
};
