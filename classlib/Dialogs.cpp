#include "Dialogs.h"
#include "Forms.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

int resultFromId(int id)
{
    switch (id) {
    case IDOK: return mrOk;
    case IDCANCEL: return mrCancel;
    case IDABORT: return mrAbort;
    case IDRETRY: return mrRetry;
    case IDIGNORE: return mrIgnore;
    case IDYES: return mrYes;
    case IDNO: return mrNo;
    default: return mrNone;
    }
}

// The buttons that a system message box shows for a requested set, left to right, with
// the box style that gives them. The system offers only a few combinations; the set picks
// the nearest one.
struct BoxButtons {
    UINT style;
    std::vector<TMsgDlgBtn> kinds;
};

BoxButtons boxButtons(const TMsgDlgButtons& b)
{
    if (b.Contains(mbYes) && b.Contains(mbNo)) {
        if (b.Contains(mbCancel)) return {MB_YESNOCANCEL, {mbYes, mbNo, mbCancel}};
        return {MB_YESNO, {mbYes, mbNo}};
    }
    if (b.Contains(mbAbort) && b.Contains(mbRetry)) return {MB_ABORTRETRYIGNORE, {mbAbort, mbRetry, mbIgnore}};
    if (b.Contains(mbRetry)) return {MB_RETRYCANCEL, {mbRetry, mbCancel}};
    if (b.Contains(mbOK) && b.Contains(mbCancel)) return {MB_OKCANCEL, {mbOK, mbCancel}};
    return {MB_OK, {mbOK}};
}

// The control id of a button kind in a system message box; 0 for kinds it never shows.
int buttonId(TMsgDlgBtn kind)
{
    switch (kind) {
    case mbOK: return IDOK;
    case mbCancel: return IDCANCEL;
    case mbAbort: return IDABORT;
    case mbRetry: return IDRETRY;
    case mbIgnore: return IDIGNORE;
    case mbYes: return IDYES;
    case mbNo: return IDNO;
    default: return 0;
    }
}

// MB_DEFBUTTONn for the requested default button; the first button when the box does not
// show it.
UINT defaultButtonFlag(const BoxButtons& shown, TMsgDlgBtn defaultButton)
{
    static const UINT flags[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    auto it = std::find(shown.kinds.begin(), shown.kinds.end(), defaultButton);
    if (it == shown.kinds.end()) return MB_DEFBUTTON1;
    return flags[it - shown.kinds.begin()];
}

// --- Own button captions in the system's message box ---
//
// MessageBoxW takes no captions. A CBT hook of this thread sees the box when it is first
// activated: its buttons exist by then with the system's captions, and the box is not yet
// painted, so they are renamed there. The hook lives exactly as long as the MessageBoxW call.

struct windows_hook_traits {
    using type = HHOOK;
    static type empty() { return nullptr; }
    static void close(type h) { UnhookWindowsHookEx(h); }
};
using unique_hhook = unique_any<windows_hook_traits>;

struct ButtonCaption {
    int id;
    UnicodeString caption;
};

// What the hook has to do for the box being shown; prepared before the box is shown, so the
// hook itself allocates nothing and cannot throw.
struct CaptionJob {
    std::vector<ButtonCaption> captions;
    bool done = false;
};

// The job of the innermost message box of this thread (a box's loop may show another box).
thread_local CaptionJob* currentCaptionJob = nullptr;

// The box is the first dialog activated after the call that has every button we rename.
bool isTheBox(HWND window, const CaptionJob& job) noexcept
{
    wchar_t className[16] = {};
    if (!GetClassNameW(window, className, 16) || lstrcmpW(className, L"#32770") != 0) return false;
    for (const ButtonCaption& c : job.captions)
        if (!GetDlgItem(window, c.id)) return false;
    return true;
}

LRESULT CALLBACK renameButtonsHook(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    CaptionJob* job = currentCaptionJob;
    if (code == HCBT_ACTIVATE && job && !job->done) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (isTheBox(window, *job)) {
            job->done = true;
            for (const ButtonCaption& c : job->captions) SetDlgItemTextW(window, c.id, c.caption.c_str());
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Shows the system's message box with the given button captions (by control id).
int messageBoxWithCaptions(HWND owner, const UnicodeString& text, const UnicodeString& title, UINT flags,
                           std::vector<ButtonCaption> captions)
{
    if (captions.empty()) return MessageBoxW(owner, text.c_str(), title.c_str(), flags);
    CaptionJob job;
    job.captions = std::move(captions);
    CaptionJob* outer = std::exchange(currentCaptionJob, &job);
    scope_exit restore([outer] { currentCaptionJob = outer; });
    unique_hhook hook(SetWindowsHookExW(WH_CBT, renameButtonsHook, nullptr, GetCurrentThreadId()));
    // Without the hook the box still works, with the system's captions.
    return MessageBoxW(owner, text.c_str(), title.c_str(), flags);
}

UINT iconFlags(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    default: return 0;
    }
}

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
        HWND owner = GetActiveWindow();
        BoxButtons shown = boxButtons(request.buttons);
        UINT flags = shown.style | defaultButtonFlag(shown, request.defaultButton) | iconFlags(request.type) |
                     MB_SETFOREGROUND;
        if (!owner) flags |= MB_TASKMODAL;
        // Captions of kinds that the box shows; the other buttons keep the system's.
        std::vector<ButtonCaption> captions;
        for (const auto& entry : request.buttonCaptions)
            if (std::find(shown.kinds.begin(), shown.kinds.end(), entry.first) != shown.kinds.end())
                captions.push_back({buttonId(entry.first), entry.second});
        return resultFromId(messageBoxWithCaptions(owner, request.text, request.title, flags, std::move(captions)));
    }

    bool selectFolder(const FolderRequest& request, UnicodeString& chosen) override
    {
        com_apartment com;
        BROWSEINFOW info = {};
        info.hwndOwner = request.owner;
        info.lpszTitle = request.caption.c_str();
        UINT flags = BIF_RETURNONLYFSDIRS;
        if (request.options & (1u << sdShowEdit)) flags |= BIF_EDITBOX;
        if (request.options & (1u << sdShowShares)) flags |= BIF_SHAREABLE;
        if (request.options & (1u << sdNewUI)) flags |= BIF_NEWDIALOGSTYLE;
        if (!(request.options & (1u << sdNewFolder))) flags |= BIF_NONEWFOLDERBUTTON;
        if (request.options & (1u << sdShowFiles)) flags |= BIF_BROWSEINCLUDEFILES;
        if (request.options & (1u << sdValidateDir)) flags |= BIF_VALIDATE;
        info.ulFlags = flags;
        info.lpfn = browseCallback;
        info.lParam = reinterpret_cast<LPARAM>(request.startFolder.IsEmpty() ? nullptr : request.startFolder.c_str());
        PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
        if (!item) return false;
        wchar_t path[MAX_PATH] = {};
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
        // "a|b|c|d" becomes "a\0b\0c\0d\0\0".
        WideStdString filter(request.filter.c_str(), static_cast<size_t>(request.filter.Length()));
        std::replace(filter.begin(), filter.end(), L'|', L'\0');
        filter.append(2, L'\0');
        std::vector<wchar_t> name(32768, L'\0');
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
        if (!(open ? GetOpenFileNameW(&info) : GetSaveFileNameW(&info))) return false;
        chosen = UnicodeString(name.data());
        return true;
    }
};

SystemModalUI systemUI;
ModalUI* current = &systemUI;

}  // namespace

ModalUI& modalUI() { return *current; }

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

int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    MessageRequest request;
    request.title = messageDlgTitle(type);
    request.text = message;
    request.type = type;
    request.buttons = buttons;
    return modalUI().messageBox(request);
}

void ShowMessage(const UnicodeString& message)
{
    MessageRequest request;
    request.title = Application->Title();
    request.text = message;
    request.type = mtCustom;
    request.buttons = TMsgDlgButtons{mbOK};
    modalUI().messageBox(request);
}

bool SelectDirectory(const UnicodeString& caption, const UnicodeString& root, UnicodeString& directory,
                     TSelectDirExtOpts options, TWinControl* parent)
{
    FolderRequest request;
    request.caption = caption;
    request.root = root;
    request.startFolder = directory;
    request.options = options;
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
    if (confirmed) FileName = chosen;
    return confirmed;
}

bool TSaveDialog::Execute(HWND owner)
{
    SaveFileRequest save = request(owner);
    save.overwritePrompt = OverwritePrompt;
    UnicodeString chosen;
    return accept(modalUI().saveFile(save, chosen), chosen);
}

bool TOpenDialog::Execute(HWND owner)
{
    OpenFileRequest open = request(owner);
    open.fileMustExist = FileMustExist;
    UnicodeString chosen;
    return accept(modalUI().openFile(open, chosen), chosen);
}
