// Forms: their windows, frames, sizes at a DPI, showing, closing and freeing. The modal loop
// and the dialog keys are in ModalLoop.cpp, the application object in Application.cpp.
#include "Forms.h"
#include "Dialogs.h"
#include "Menus.h"

#include <algorithm>
#include <vector>

namespace {
TForm* g_activeForm = nullptr;

// Posted to a form that Release asked to be freed.
UINT releaseMessage()
{
    static const UINT message = RegisterWindowMessageW(L"classlib.TForm.release");
    return message;
}
}  // namespace

// ---------------------------------------------------------------- TForm

TForm::TForm(TComponent* owner, const wchar_t* windowClassName)
    : TWinControl(owner), windowClassName_(windowClassName), dpi_(startDpi())
{
    font_.SetPixelsPerInch(dpi_);
    visible_ = false;
    color_ = clBtnFace;
    parentColor_ = false;
    if (!ScopedWindowless::active()) createHandle();
}

namespace {
std::vector<TForm::DestroyListener>& destroyListeners()
{
    // Never destroyed: forms owned by the application are freed during static destruction.
    static auto* listeners = new std::vector<TForm::DestroyListener>;
    return *listeners;
}
}  // namespace

void TForm::addDestroyListener(DestroyListener listener)
{
    auto& listeners = destroyListeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

TForm::~TForm()
{
    for (DestroyListener listener : destroyListeners()) listener(this);
    SetMenu(nullptr);
    if (g_activeForm == this) g_activeForm = nullptr;
    Application->formDestroyed(this);
}

TForm* TForm::activeForm() { return g_activeForm; }

void TForm::SetMenu(TMainMenu* menu)
{
    if (menu == menu_) return;
    if (menu_) {
        menu_->form_ = nullptr;
        // The menu keeps its handle: a window would destroy the menu it holds.
        if (handle_) ::SetMenu(handle_, nullptr);
    }
    if (menu && menu->form_) menu->form_->SetMenu(nullptr);
    menu_ = menu;
    if (!menu_) return;
    menu_->form_ = this;
    if (handle_) {
        ::SetMenu(handle_, menu_->Handle());
        DrawMenuBar(handle_);
    }
}

void TForm::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.ownClassName = windowClassName_;
    params.style = WS_CLIPCHILDREN | WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (borderStyle_ == bsSizeable) params.style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (borderStyle_ == bsSingle) params.style |= WS_MINIMIZEBOX;
    if (borderStyle_ == bsDialog) params.exStyle |= WS_EX_DLGMODALFRAME;
    params.exStyle |= WS_EX_CONTROLPARENT;
    if (formStyle_ == fsStayOnTop) params.exStyle |= WS_EX_TOPMOST;
    params.parentWindow = nullptr;
    params.left = CW_USEDEFAULT;
    params.top = CW_USEDEFAULT;
    params.width = width_ > 0 ? scaled(width_) : CW_USEDEFAULT;
    params.height = height_ > 0 ? scaled(height_) : CW_USEDEFAULT;
}

void TForm::SetClientSize(int width, int height)
{
    // The client area is the design size scaled; the frame around it is the system's at that DPI.
    RECT r = {0, 0, scaled(width), scaled(height)};
    DWORD style = handle_ ? static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)) : WS_OVERLAPPEDWINDOW;
    DWORD exStyle = handle_ ? static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)) : 0;
    // A form without a screen has no frame to add.
    if (handle_ || !ScopedWindowless::active())
        adjustWindowRectForDpi(r, style, menu_ != nullptr, exStyle, handle_ ? frameDpi(handle_) : dpi_);
    setClientSize(width, height);
    const int pixelWidth = r.right - r.left, pixelHeight = r.bottom - r.top;
    SetBounds(left_, top_, scaleFromDpi(pixelWidth, dpi_), scaleFromDpi(pixelHeight, dpi_));
    if (handle_) {
        // The frame is not a scaled design length: the window gets its exact pixel size, so
        // that the client area is exactly the design size scaled.
        if (scaled(width_) != pixelWidth || scaled(height_) != pixelHeight)
            SetWindowPos(handle_, nullptr, 0, 0, pixelWidth, pixelHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client = {};
        GetClientRect(handle_, &client);
        setClientSize(scaleFromDpi(client.right, dpi_), scaleFromDpi(client.bottom, dpi_));
    }
}

void TForm::ScaleForPPI(int dpi, const RECT* window)
{
    if (dpi <= 0 || dpi == dpi_) return;
    const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    dpi_ = dpi;
    // The children first, so that the size change below lays them out at the new scale.
    dpiChanged();
    if (!handle_) return;
    if (window) {
        SetWindowPos(handle_, nullptr, window->left, window->top, window->right - window->left,
                     window->bottom - window->top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetClientSize(clientWidth, clientHeight);
    }
    RECT client = {};
    GetClientRect(handle_, &client);
    setClientSize(scaleFromDpi(client.right, dpi_), scaleFromDpi(client.bottom, dpi_));
    layoutChildren();
    InvalidateRect(handle_, nullptr, TRUE);
}

void TForm::boundsChanged()
{
    if (!handle_) return;
    RECT r = pixelBounds();
    // A place or size that reads back as the window's present one keeps its exact pixels:
    // the frame around the scaled client area is no scaled design length.
    RECT current = {};
    if (dpi_ != designDpi && GetWindowRect(handle_, &current)) {
        if (scaleFromDpi(current.left, dpi_) == left_) OffsetRect(&r, current.left - r.left, 0);
        if (scaleFromDpi(current.top, dpi_) == top_) OffsetRect(&r, 0, current.top - r.top);
        if (scaleFromDpi(current.right - current.left, dpi_) == width_) r.right = r.left + (current.right - current.left);
        if (scaleFromDpi(current.bottom - current.top, dpi_) == height_) r.bottom = r.top + (current.bottom - current.top);
    }
    MoveWindow(handle_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // OnCanResize may have kept the window at its size: then no change is reported back.
    RECT actual = {};
    if (!IsIconic(handle_) && !IsZoomed(handle_) && GetWindowRect(handle_, &actual)) {
        left_ = scaleFromDpi(actual.left, dpi_);
        top_ = scaleFromDpi(actual.top, dpi_);
        width_ = scaleFromDpi(actual.right - actual.left, dpi_);
        height_ = scaleFromDpi(actual.bottom - actual.top, dpi_);
    }
}

void TForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    if (handle_)
        SetWindowPos(handle_, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    const DWORD frame = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (style == bsSizeable) updateStyle(frame, 0);
    else updateStyle(style == bsSingle ? WS_MINIMIZEBOX : 0, style == bsSingle ? WS_THICKFRAME | WS_MAXIMIZEBOX : frame);
}

RECT TForm::workArea() const
{
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return RECT{scaleFromDpi(work.left, dpi_), scaleFromDpi(work.top, dpi_), scaleFromDpi(work.right, dpi_),
                scaleFromDpi(work.bottom, dpi_)};
}

void TForm::centerOnScreen()
{
    const RECT work = workArea();
    int left = work.left + ((work.right - work.left) - width_) / 2;
    int top = work.top + ((work.bottom - work.top) - height_) / 2;
    SetBounds(left < work.left ? work.left : left, top < work.top ? work.top : top, width_, height_);
}

void TForm::centerOnMainForm()
{
    TForm* main = Application->MainForm();
    if (!main || main == this || !main->HandleAllocated() || !main->Visible()) {
        centerOnScreen();
        return;
    }
    const RECT work = workArea();
    int left = main->Left() + (main->Width() - width_) / 2;
    int top = main->Top() + (main->Height() - height_) / 2;
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width_));
    top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height_));
    SetBounds(left, top, width_, height_);
}

void TForm::Show()
{
    SetVisible(true);
    if (handle_) SetForegroundWindow(handle_);
}

void TForm::visibleChanged()
{
    if (!handle_ && visible_) createHandle();  // a form made without its window gets it now
    if (!handle_) return;
    if (visible_) {
        if (!shownOnce_ && Position == poScreenCenter) centerOnScreen();
        if (!shownOnce_ && Position == poMainFormCenter) centerOnMainForm();
        shownOnce_ = true;
        if (OnShow) OnShow(this);
        ShowWindow(handle_, SW_SHOW);
        // Focus rectangles from the start, not only after the first key: the form is meant
        // to be used with the keyboard as well.
        SendMessageW(handle_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        focusFirstTabStop();
        UpdateWindow(handle_);
    } else {
        ShowWindow(handle_, SW_HIDE);
    }
}

void TForm::Close()
{
    if (inModal_) {
        // The modal loop asks OnClose.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application->MainForm() == this) {
        Hide();
        Application->Terminate();
    } else if (action == caMinimize) {
        ShowWindow(handle_, SW_MINIMIZE);
    } else {
        Hide();
        if (action == caFree) Release();
    }
}

void TForm::Release()
{
    if (handle_) PostMessageW(handle_, releaseMessage(), 0, 0);
}

void TForm::BringToFront()
{
    if (!handle_) return;
    if (!visible_) Show();
    if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
    SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(handle_);
}

void TForm::focusFirstTabStop()
{
    if (!handle_) return;
    HWND focus = GetFocus();
    if (focus && IsChild(handle_, focus)) return;
    std::vector<TWinControl*> stops;
    collectTabStops(stops);
    if (!stops.empty()) stops.front()->SetFocus();
}


void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    DWORD set = 0, clear = 0;
    ((icons & biSystemMenu) ? set : clear) |= WS_SYSMENU;
    ((icons & biMinimize) ? set : clear) |= WS_MINIMIZEBOX;
    ((icons & biMaximize) ? set : clear) |= WS_MAXIMIZEBOX;
    updateStyle(set, clear);
    if (icons & biHelp) updateStyle(WS_EX_CONTEXTHELP, 0, true);
    else updateStyle(0, WS_EX_CONTEXTHELP, true);
}


LRESULT TForm::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == releaseMessage()) {
        delete this;  // nothing below touches the form
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_COMMAND:
        // Menu commands come without a control window and with notification code 0.
        if (lParam == 0 && HIWORD(wParam) == 0 && TMenuItem::dispatchCommand(LOWORD(wParam))) return 0;
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        RECT current = {};
        GetWindowRect(handle_, &current);
        bool sizeChanges = pos->cx != current.right - current.left || pos->cy != current.bottom - current.top;
        if (OnCanResize && !(pos->flags & SWP_NOSIZE) && sizeChanges) {
            // The handler sees design units, as everything else of the form.
            int width = scaleFromDpi(pos->cx, dpi_), height = scaleFromDpi(pos->cy, dpi_);
            const int askedWidth = width, askedHeight = height;
            bool resize = true;
            OnCanResize(this, width, height, resize);
            if (resize) {
                if (width != askedWidth) pos->cx = scaled(width);
                if (height != askedHeight) pos->cy = scaled(height);
            } else {
                pos->flags |= SWP_NOSIZE;
            }
        }
        break;
    }
    case WM_GETMINMAXINFO: {
        // A form may be laid out larger than the screen (its design size); the system would
        // otherwise cut it to the screen before the form sets its real size.
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, 32767L);
        info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, 32767L);
        return 0;
    }
    case WM_DPICHANGED:
        // Moved to a monitor of another DPI: scaled anew, in the rectangle the system suggests.
        ScaleForPPI(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_INITMENUPOPUP:
        TMenuItem::refreshPopup(reinterpret_cast<HMENU>(wParam));
        break;
    case WM_MEASUREITEM:
        if (wParam == 0 && TMenuItem::dispatchMeasure(handle_, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
            return TRUE;
        break;
    case WM_DRAWITEM:
        if (wParam == 0 && TMenuItem::dispatchDraw(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            g_activeForm = this;
            // Back to the control that had the focus (after a message box, for one), as a
            // dialog does; the default handling would give it to the frame.
            if (lastFocus_ && IsChild(handle_, lastFocus_) && IsWindowVisible(lastFocus_) &&
                IsWindowEnabled(lastFocus_) && !IsIconic(handle_)) {
                ::SetFocus(lastFocus_);
                return 0;
            }
        } else {
            if (g_activeForm == this) g_activeForm = nullptr;
            HWND focus = GetFocus();
            lastFocus_ = focus && IsChild(handle_, focus) ? focus : nullptr;
        }
        break;
    case WM_SHOWWINDOW:
        // Keep Visible in step when the system shows or hides the window.
        if (lParam == 0) visible_ = wParam != 0;
        break;
    default:
        break;
    }
    return TWinControl::wndProc(message, wParam, lParam);
}
