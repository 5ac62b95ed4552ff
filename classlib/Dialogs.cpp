/*
 * Turns requests for message boxes, folder pickers and file dialogs into calls on one replaceable
 * ModalUI service. The public functions and dialog classes pack their settings into a request and
 * hand it to modalUI(), which picks the service in `current` or, on a marked worker thread, a
 * forwarder that runs the same call on the window thread. A picked path travels back through
 * `chosen`, and the caller's own string changes only after a confirmed dialog.
 */
#include "Dialogs.h"
#include "Forms.h"
#include "MessageForm.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// `data` is the lParam set in selectFolder: the start folder's characters, or null for none. The
// selection can be set only once the dialog exists, hence the test for BFFM_INITIALIZED; TRUE says
// that `data` is a path and not an item id list.
int CALLBACK browseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// The real dialogs of the system.
class SystemModalUI : public ModalUI {
public:
    int messageBox(const MessageRequest& request) override
    {
        // GetActiveWindow knows only the calling thread's windows, so this must run on the window
        // thread to find an owner.
        return showMessageDialog(request, GetActiveWindow());
    }

    bool selectFolder(const FolderRequest& request, UnicodeString& chosen) override
    {
        // Declared before `com` so that it is destroyed after it, on each return path.
        ScopedFocusReturn keys;
        com_apartment com;
        BROWSEINFOW info = {};
        info.hwndOwner = request.owner;
        info.lpszTitle = request.caption.c_str();
        UINT flags = BIF_RETURNONLYFSDIRS;
        // The options are bits numbered by the enumerators: one with the value 3 is tested as 1u
        // << 3 = 8.
        if (request.options & (1u << sdShowEdit)) flags |= BIF_EDITBOX;
        if (request.options & (1u << sdShowShares)) flags |= BIF_SHAREABLE;
        if (request.options & (1u << sdNewUI)) flags |= BIF_NEWDIALOGSTYLE;
        // The test is inverted because the new dialog style shows the button unless told not to.
        if (!(request.options & (1u << sdNewFolder))) flags |= BIF_NONEWFOLDERBUTTON;
        if (request.options & (1u << sdShowFiles)) flags |= BIF_BROWSEINCLUDEFILES;
        if (request.options & (1u << sdValidateDir)) flags |= BIF_VALIDATE;
        info.ulFlags = flags;
        info.lpfn = browseCallback;
        info.lParam = reinterpret_cast<LPARAM>(request.startFolder.IsEmpty() ? nullptr : request.startFolder.c_str());
        PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
        if (!item) return false;
        wchar_t path[MAX_PATH] = {};
        // Fails for an item without a file system path. The id list is ours to free in either
        // case, and `chosen` then stays as it was.
        bool ok = SHGetPathFromIDListW(item, path) != FALSE;
        CoTaskMemFree(item);
        if (ok) chosen = UnicodeString(path);
        return ok;
    }

    bool saveFile(const SaveFileRequest& request, UnicodeString& chosen) override
    {
        return runFileDialog(request, chosen, false);
    }

    bool openFile(const OpenFileRequest& request, UnicodeString& chosen) override
    {
        return runFileDialog(request, chosen, true);
    }

private:
    static bool runFileDialog(const FileRequest& request, UnicodeString& chosen, bool open)
    {
        ScopedFocusReturn keys;
        // "a|b|c|d" becomes "a\0b\0c\0d\0\0".
        WideStdString filter(request.filter.c_str(), static_cast<size_t>(request.filter.Length()));
        std::replace(filter.begin(), filter.end(), L'|', L'\0');
        // The dialog reads strings until it meets an empty one. "Text|*.txt" has 10 characters and
        // becomes 12, the last two being the end of "*.txt" and the end of the list.
        filter.append(2, L'\0');
        std::vector<wchar_t> name(32768, L'\0');
        // The buffer serves both ways: the dialog shows this name first and writes the picked path
        // over it. A longer name is cut to 32767 characters and the terminator.
        lstrcpynW(name.data(), request.fileName.c_str(), static_cast<int>(name.size()));
        OPENFILENAMEW info = {};
        info.lStructSize = sizeof info;
        info.hwndOwner = request.owner;
        info.lpstrFilter = request.filter.IsEmpty() ? nullptr : filter.c_str();
        info.nFilterIndex = static_cast<DWORD>(request.filterIndex);
        info.lpstrFile = name.data();
        info.nMaxFile = static_cast<DWORD>(name.size());
        info.lpstrInitialDir = request.initialDir.IsEmpty() ? nullptr : request.initialDir.c_str();
        info.lpstrTitle = request.title.IsEmpty() ? nullptr : request.title.c_str();
        info.lpstrDefExt = request.defaultExt.IsEmpty() ? nullptr : request.defaultExt.c_str();
        info.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        if (!open && request.overwritePrompt) info.Flags |= OFN_OVERWRITEPROMPT;
        if (open && request.fileMustExist) info.Flags |= OFN_FILEMUSTEXIST;
        if (request.resizable) info.Flags |= OFN_ENABLESIZING;
        // False means cancelled or failed alike; `chosen` is not touched.
        if (!(open ? GetOpenFileNameW(&info) : GetSaveFileNameW(&info))) return false;
        chosen = UnicodeString(name.data());
        return true;
    }
};

SystemModalUI systemUI;
}  // namespace

ScopedFocusReturn::~ScopedFocusReturn()
{
    // The window may have been destroyed, hidden or disabled while the dialog was up; then the
    // focus stays where it is.
    if (!active_ || !IsWindow(active_) || !IsWindowVisible(active_) || !IsWindowEnabled(active_)) return;
    if (GetActiveWindow() != active_) SetActiveWindow(active_);
    // Comes after the activation, which can itself move the focus to the window.
    if (focus_ && IsChild(active_, focus_) && IsWindowVisible(focus_) && IsWindowEnabled(focus_)) SetFocus(focus_);
}

namespace {
// Never null: setModalUI puts the system service back when given nullptr.
ModalUI* current = &systemUI;

// What a worker thread asks of the modal UI: the window thread shows it, as it owns every
// window, through the service in place there.
class WindowThreadModalUI : public ModalUI {
public:
    int messageBox(const MessageRequest& request) override
    {
        int result = mrNone;
        // Capturing by reference works because the call waits for its end. `current` is read on
        // the window thread, when the call runs. If the window is already gone the call never
        // runs, and the result stays mrNone.
        callOnWindowThread(ScopedWorkerOf::window(), [&] { result = current->messageBox(request); });
        return result;
    }
    bool selectFolder(const FolderRequest& request, UnicodeString& chosen) override
    {
        bool confirmed = false;
        callOnWindowThread(ScopedWorkerOf::window(), [&] { confirmed = current->selectFolder(request, chosen); });
        return confirmed;
    }
    bool saveFile(const SaveFileRequest& request, UnicodeString& chosen) override
    {
        bool confirmed = false;
        callOnWindowThread(ScopedWorkerOf::window(), [&] { confirmed = current->saveFile(request, chosen); });
        return confirmed;
    }
    bool openFile(const OpenFileRequest& request, UnicodeString& chosen) override
    {
        bool confirmed = false;
        callOnWindowThread(ScopedWorkerOf::window(), [&] { confirmed = current->openFile(request, chosen); });
        return confirmed;
    }
};
WindowThreadModalUI windowThreadUI;

}  // namespace

// An unmarked thread has a null window, which counts as not off the window thread, so it gets
// `current` directly.
ModalUI& modalUI() { return offWindowThread(ScopedWorkerOf::window()) ? windowThreadUI : *current; }

// Takes no ownership: the replacement must live until another takes its place. Passing the
// returned pointer back restores the earlier service.
ModalUI* setModalUI(ModalUI* replacement)
{
    ModalUI* previous = current;
    current = replacement ? replacement : &systemUI;
    return previous;
}

UnicodeString messageDlgTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return _D("Warning");
    case mtError: return _D("Error");
    case mtInformation: return _D("Information");
    case mtConfirmation: return _D("Confirmation");
    default: return Application->Title();
    }
}

int showMessageBox(const MessageRequest& request) { return modalUI().messageBox(request); }

int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    MessageRequest request;
    request.title = messageDlgTitle(type);
    request.text = message;
    request.type = type;
    request.buttons = buttons;
    return showMessageBox(request);
}

void ShowMessage(const UnicodeString& message)
{
    MessageRequest request;
    request.title = Application->Title();
    request.text = message;
    request.type = mtCustom;
    request.buttons = TMsgDlgButtons{mbOK};
    showMessageBox(request);
}

bool SelectDirectory(const UnicodeString& caption, const UnicodeString& root, UnicodeString& directory,
                     TSelectDirExtOpts options, TWinControl* parent)
{
    FolderRequest request;
    request.caption = caption;
    request.root = root;
    request.startFolder = directory;
    request.options = options;
    // Null also when the parent has no window yet; the dialog then has no owner to disable.
    request.owner = parent ? parent->Handle() : nullptr;
    UnicodeString chosen;
    if (!modalUI().selectFolder(request, chosen)) return false;
    directory = chosen;
    return true;
}

FileRequest TFileDialog::request(HWND owner) const
{
    FileRequest request;
    request.title = Title;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.initialDir = InitialDir;
    request.fileName = FileName;
    request.defaultExt = DefaultExt;
    request.resizable = EnableSizing;
    request.owner = owner;
    return request;
}

bool TFileDialog::accept(bool confirmed, const UnicodeString& chosen)
{
    // The confirmed name is also where the next Execute starts, since request() copies FileName.
    if (confirmed) FileName = chosen;
    return confirmed;
}

bool TSaveDialog::Execute(HWND owner)
{
    SaveFileRequest save = request(owner);
    save.overwritePrompt = OverwritePrompt;
    UnicodeString chosen;
    // accept takes `chosen` by reference, so it sees the path that saveFile wrote, whichever
    // argument is evaluated first.
    return accept(modalUI().saveFile(save, chosen), chosen);
}

bool TOpenDialog::Execute(HWND owner)
{
    OpenFileRequest open = request(owner);
    open.fileMustExist = FileMustExist;
    UnicodeString chosen;
    return accept(modalUI().openFile(open, chosen), chosen);
}
