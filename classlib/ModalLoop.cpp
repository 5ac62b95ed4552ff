// The modal loop of a form, and the dialog keys that the application's message loop hands
// to the active form: Tab between the tab stops, Return for the default button, Escape for
// the cancel button.
#include "Forms.h"
#include "Dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Disables the program's other visible top-level windows while a modal form runs.
BOOL CALLBACK disableOthers(HWND window, LPARAM data) noexcept
{
    auto* list = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(data);
    if (window != list->first && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        list->second.push_back(window);
    }
    return TRUE;
}

bool isPushButton(HWND window)
{
    wchar_t name[16] = {};
    if (!GetClassNameW(window, name, 16) || lstrcmpiW(name, WC_BUTTONW) != 0) return false;
    LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool isMultiLineEdit(HWND window)
{
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) && lstrcmpiW(name, WC_EDITW) == 0 &&
           (GetWindowLongPtrW(window, GWL_STYLE) & ES_MULTILINE);
}

// The control takes the key for itself (a list that is dropped down, a memo that wants
// Return). A multi-line edit claims Escape too, but only to close its dialog, which is the
// form's business here.
bool controlWantsKey(HWND focus, const MSG& msg)
{
    if (msg.wParam == VK_ESCAPE && isMultiLineEdit(focus)) return false;
    LRESULT code = SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    return (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}
}  // namespace

TButton* TForm::findButton(bool TButton::*role) const
{
    std::vector<const TWinControl*> pending{this};
    while (!pending.empty()) {
        const TWinControl* parent = pending.back();
        pending.pop_back();
        for (TControl* c : parent->controls_) {
            if (!c->IsWindowed() || !c->Visible() || !c->Enabled()) continue;
            auto* button = dynamic_cast<TButton*>(c);
            if (button && button->*role) return button;
            pending.push_back(static_cast<TWinControl*>(c));
        }
    }
    return nullptr;
}

bool TForm::dialogKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) || !handle_) return false;
    if (GetKeyState(VK_MENU) & 0x8000) return false;
    HWND focus = GetFocus();
    if (!focus || (focus != handle_ && !IsChild(handle_, focus))) return false;
    if (msg.wParam == VK_RETURN && focus != handle_ && isPushButton(focus)) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
    }
    if (focus != handle_ && controlWantsKey(focus, msg)) return false;
    // Taken here in every case: the dialog manager would send IDOK or IDCANCEL, which a
    // form without such buttons would pass to the focused control as its click.
    TButton* button = findButton(msg.wParam == VK_RETURN ? &TButton::Default : &TButton::Cancel);
    if (button) SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    return true;
}

int TForm::ShowModal()
{
    if (inModal_ || !handle_) return mrNone;
    modalResult_ = mrNone;
    // The window that had the keys gets them back when the form closes, with the focus
    // where it was (disabling that window below takes its focus away).
    ScopedFocusReturn keys;
    std::pair<HWND, std::vector<HWND>> disabled(handle_, {});
    EnumThreadWindows(GetCurrentThreadId(), disableOthers, reinterpret_cast<LPARAM>(&disabled));
    inModal_ = true;
    auto enableOthers = [&] {
        for (HWND window : disabled.second)
            if (IsWindow(window)) EnableWindow(window, TRUE);
        disabled.second.clear();
    };
    scope_exit leave([&] {
        inModal_ = false;
        enableOthers();
    });
    Show();
    bool quit = false;
    int quitCode = 0;
    while (!quit) {
        if (modalResult_ != mrNone) {
            TCloseAction action = caHide;
            if (OnClose) OnClose(this, action);
            if (action == caNone) {
                modalResult_ = mrNone;
            } else {
                // Enabled before the form goes, so that the system does not hand the
                // activation to another program's window meanwhile.
                enableOthers();
                Hide();
                if (action == caFree) Release();
                break;
            }
        }
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) throw EOSError(_D("GetMessage failed: ") + SysErrorMessage(GetLastError()));
        if (got == 0) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            Hide();
            break;
        }
        Application->processMessage(msg);
    }
    // The application's loop must see the quit request too.
    if (quit) PostQuitMessage(quitCode);
    return modalResult_;
}

bool TApplication::handleTabKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
    TForm* form = TForm::activeForm();
    if (!form || (GetKeyState(VK_CONTROL) & 0x8000)) return false;
    // Tab order is creation order, whatever the windows' stacking.
    std::vector<TWinControl*> stops;
    form->collectTabStops(stops);
    if (stops.empty()) return false;
    bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND focus = GetFocus();
    auto current = std::find_if(stops.begin(), stops.end(), [&](TWinControl* c) { return c->Handle() == focus; });
    size_t index = 0;
    if (current != stops.end()) {
        size_t at = static_cast<size_t>(current - stops.begin());
        index = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    } else if (backwards) {
        index = stops.size() - 1;
    }
    stops[index]->SetFocus();
    // An edit entered by Tab has its text selected, so that typing replaces it; a read-only
    // memo (the licence) keeps its place, as selecting all would scroll it to its end.
    HWND entered = stops[index]->Handle();
    const bool readOnlyMemo = isMultiLineEdit(entered) && (GetWindowLongPtrW(entered, GWL_STYLE) & ES_READONLY);
    if (!readOnlyMemo && (SendMessageW(entered, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(entered, EM_SETSEL, 0, -1);
    return true;
}
