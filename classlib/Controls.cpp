#include "Controls.h"
#include "Accessible.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <set>

namespace {
// The window property under this name holds the TWinControl pointer that fromHandle reads back.
const wchar_t kControlProperty[] = L"classlib.control";

HINSTANCE moduleInstance() { return GetModuleHandleW(nullptr); }

void registerOwnClass(const wchar_t* name, WNDPROC proc)
{
    static std::set<std::wstring> registered;
    // A name is registered once per process; later calls with the same name do nothing, even with
    // another procedure.
    if (!registered.insert(name).second) return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = moduleInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(moduleInstance(), L"MAINICON");
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

// Ids start at 1001 and are not reused. reflect finds a child by its window handle, so the ids
// only need to differ.
int nextControlId()
{
    static int id = 1000;
    return ++id;
}
}  // namespace

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner)
{
    font_.OnChange = [this] { fontChanged(); };
}

TControl::~TControl()
{
    if (parent_) parent_->removeControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent_) {
        // The old place is invalidated while parent_ still points to the old parent, since a
        // graphic control repaints through it.
        invalidate();
        parent_->removeControl(this);
    }
    parent_ = parent;
    if (!parent_) return;
    if (ParentFont) font_ = parent_->Font();
    font_.SetPixelsPerInch(parent_->PixelsPerInch());
    // The cached brush belongs to the old colour and must go with it.
    if (parentColor_) color_ = parent_->Color(), brush_.reset();
    parent_->addControl(this);
    // The gaps are measured again because they depend on the new parent's client size.
    rememberAnchorGaps();
    invalidate();
}

int TControl::PixelsPerInch() const { return parent_ ? parent_->PixelsPerInch() : startDpi(); }

// Width and height are scaled on their own, not as right and bottom edges, so that controls of
// equal size stay equal in pixels wherever they lie.
RECT TControl::pixelBounds() const
{
    const int dpi = PixelsPerInch();
    const int left = scaleToDpi(left_, dpi), top = scaleToDpi(top_, dpi);
    return RECT{left, top, left + scaleToDpi(width_, dpi), top + scaleToDpi(height_, dpi)};
}

void TControl::dpiChanged()
{
    font_.SetPixelsPerInch(PixelsPerInch());
    invalidate();
}

// Stores the distance to the parent's right and bottom edges for parentResized. In a client area
// 300 wide, a control at left 200 with width 80 has a right gap of 20.
void TControl::rememberAnchorGaps()
{
    if (!parent_) return;
    rightGap_ = parent_->ClientWidth() - (left_ + width_);
    bottomGap_ = parent_->ClientHeight() - (top_ + height_);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    bool changed = left != left_ || top != top_ || width != width_ || height != height_;
    // A graphic control's old area must be invalidated before the fields change, or its old
    // picture would stay on the parent.
    if (changed && !IsWindowed()) invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    rememberAnchorGaps();
    if (changed) boundsChanged();
}

void TControl::SetAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    rememberAnchorGaps();
}

// Works out the new place from the alignment or, without one, from the anchors. The gaps are
// deliberately left as they were: a control squeezed to width 0 by a small parent gets its old
// width back when the parent grows again.
void TControl::parentResized(int clientWidth, int clientHeight)
{
    int left = left_, top = top_, width = width_, height = height_;
    switch (align_) {
    case alBottom: left = 0; width = clientWidth; top = clientHeight - height; break;
    case alTop: left = 0; top = 0; width = clientWidth; break;
    case alClient: left = 0; top = 0; width = clientWidth; height = clientHeight; break;
    default:
        // With a gap of 20, left 200 and width 80, a client width of 400 gives width 180 if both
        // sides are anchored, or left 300 if only the right one is.
        if (anchors_ & akRight) {
            if (anchors_ & akLeft) width = clientWidth - rightGap_ - left;
            else left = clientWidth - rightGap_ - width;
        }
        if (anchors_ & akBottom) {
            if (anchors_ & akTop) height = clientHeight - bottomGap_ - top;
            else top = clientHeight - bottomGap_ - height;
        }
        break;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    if (!IsWindowed()) invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    boundsChanged();
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    visibleChanged();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    enabledChanged();
}

// Equal text is passed on too, because text_ can lag behind what the user has typed into the
// window.
void TControl::SetText(const UnicodeString& text)
{
    text_ = text;
    textChanged();
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    // A colour set explicitly ends the inheritance from the parent in SetParent.
    parentColor_ = false;
    brush_.reset();
    colorChanged();
}

HBRUSH TControl::colorBrush() const
{
    // System brushes belong to Windows and must not be deleted, so they are returned directly and
    // not kept in brush_. Other brushes are made on first use and last until the colour changes.
    if ((color_ & clSystemColor) == clSystemColor) return GetSysColorBrush(color_ & 0xFF);
    if (!brush_) brush_.reset(CreateSolidBrush(ColorToRGB(color_)));
    return brush_.get();
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::invalidate() {}

// ---------------------------------------------------------------- TGraphicControl

void TGraphicControl::invalidate()
{
    if (parent_ && parent_->HandleAllocated()) {
        RECT r = pixelBounds();
        InvalidateRect(parent_->Handle(), &r, TRUE);
    }
}

void TGraphicControl::visibleChanged()
{
    // The area must be repainted when the control appears and when it goes.
    if (parent_ && parent_->HandleAllocated()) {
        RECT r = pixelBounds();
        InvalidateRect(parent_->Handle(), &r, TRUE);
    }
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    // Destroying the window also destroys the windows of the children, whose objects detach on
    // their own WM_NCDESTROY. The child objects are not deleted; they only lose their parent, so
    // that their destructors do not call back here.
    destroyHandle();
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
}

// The window is not moved but destroyed, and made anew under the new parent. If that parent has no
// window yet, its createHandle makes this one later.
void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    destroyHandle();
    TControl::SetParent(parent);
    if (parent_ && parent_->HandleAllocated()) createHandle();
}

void TWinControl::addControl(TControl* child) { controls_.push_back(child); }

void TWinControl::removeControl(TControl* child)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), child), controls_.end());
    // A removed control may be deleted, and a later button release must not compare against its
    // address.
    if (pressed_ == child) pressed_ = nullptr;
}

// The style is assigned here, not added to, so an override must call this first and then make its
// changes.
void TWinControl::createParams(CreateParams& params) const
{
    params.style = WS_CHILD | WS_CLIPSIBLINGS;
    if (visible_) params.style |= WS_VISIBLE;
    if (!enabled_) params.style |= WS_DISABLED;
    if (TabStop) params.style |= WS_TABSTOP;
    params.parentWindow = parent_ ? parent_->Handle() : nullptr;
    const RECT pixels = pixelBounds();
    params.left = pixels.left;
    params.top = pixels.top;
    params.width = pixels.right - pixels.left;
    params.height = pixels.bottom - pixels.top;
}

void TWinControl::createHandle()
{
    if (handle_) return;
    CreateParams params;
    createParams(params);
    bool child = (params.style & WS_CHILD) != 0;
    // A child without a parent window waits; the parent's createHandle will come back to it.
    if (child && !params.parentWindow) return;
    HMENU id = child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId())) : nullptr;
    // A className names an existing system class, whose window is linked and subclassed after
    // creation. Otherwise a class of our own is used, and staticWndProc sets handle_ during
    // WM_NCCREATE, before CreateWindowExW returns.
    if (params.className) {
        HWND window = CreateWindowExW(params.exStyle, params.className, text_.c_str(), params.style,
                                      params.left, params.top, params.width, params.height,
                                      params.parentWindow, id, moduleInstance(), nullptr);
        if (!window) throw EOSError(_D("Cannot create a window of class ") + UnicodeString(params.className) + _D(": ") + SysErrorMessage(GetLastError()));
        attach(window);
        subclassed_ = true;
        SetWindowSubclass(window, subclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    } else {
        registerOwnClass(params.ownClassName, staticWndProc);
        HWND window = CreateWindowExW(params.exStyle, params.ownClassName, text_.c_str(), params.style,
                                      params.left, params.top, params.width, params.height,
                                      params.parentWindow, id, moduleInstance(), this);
        if (!window) throw EOSError(_D("Cannot create a window of class ") + UnicodeString(params.ownClassName) + _D(": ") + SysErrorMessage(GetLastError()));
    }
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    // A control made later lies above the earlier ones, as in the form designer.
    if (child) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The client size is read here because a system control gets its first WM_SIZE before it is
    // subclassed, so wndProc does not see it.
    RECT client = {};
    GetClientRect(handle_, &client);
    clientWidth_ = scaleFromDpi(client.right, PixelsPerInch());
    clientHeight_ = scaleFromDpi(client.bottom, PixelsPerInch());
    // Runs before the children get windows, so an override can still change their bounds.
    afterCreate();
    for (TControl* c : controls_)
        if (c->IsWindowed()) static_cast<TWinControl*>(c)->createHandle();
}

void TWinControl::attach(HWND window)
{
    handle_ = window;
    SetPropW(window, kControlProperty, this);
}

// The handle is cleared last, as the two removals need it. From then on the methods fall back to
// the stored fields.
void TWinControl::detach()
{
    if (!handle_) return;
    RemovePropW(handle_, kControlProperty);
    if (subclassed_) RemoveWindowSubclass(handle_, subclassProc, 0);
    handle_ = nullptr;
}

void TWinControl::destroyHandle()
{
    if (handle_) DestroyWindow(handle_);  // WM_NCDESTROY detaches
    handle_ = nullptr;
}

TWinControl* TWinControl::fromHandle(HWND window)
{
    return window ? static_cast<TWinControl*>(GetPropW(window, kControlProperty)) : nullptr;
}

UnicodeString TWinControl::Text() const
{
    if (!handle_) return text_;
    int length = GetWindowTextLengthW(handle_);
    WideStdString buffer(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(handle_, buffer.data(), length + 1);
    // The reported length may be larger than the text really copied, so the buffer is cut to what
    // was received.
    buffer.resize(static_cast<size_t>(got > 0 ? got : 0));
    return UnicodeString(std::move(buffer));
}

void TWinControl::SetFocus()
{
    if (handle_) ::SetFocus(handle_);
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::boundsChanged()
{
    if (!handle_) {
        // Without a window there is no frame to measure, so the whole size counts as client size
        // and children can still work out their anchor gaps.
        setClientSize(width_, height_);
        return;
    }
    const RECT r = pixelBounds();
    MoveWindow(handle_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TWinControl::dpiChanged()
{
    TControl::dpiChanged();
    // A window without a parent is not resized here; the children are updated in either case.
    if (handle_ && parent_) {
        const RECT r = pixelBounds();
        SetWindowPos(handle_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (TControl* child : controls_) child->dpiChanged();
}

void TWinControl::setClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
}

void TWinControl::visibleChanged()
{
    if (handle_) ShowWindow(handle_, visible_ ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::enabledChanged()
{
    if (handle_) EnableWindow(handle_, enabled_);
}

void TWinControl::textChanged()
{
    if (handle_) SetWindowTextW(handle_, text_.c_str());
}

void TWinControl::fontChanged()
{
    if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
}

void TWinControl::colorChanged() { invalidate(); }

void TWinControl::invalidate()
{
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

// Bits in both set and clear end up cleared. Without a window nothing is done, and
// SWP_FRAMECHANGED makes Windows apply the new style to the frame.
void TWinControl::updateStyle(DWORD set, DWORD clear, bool extended)
{
    if (!handle_) return;
    int index = extended ? GWL_EXSTYLE : GWL_STYLE;
    LONG_PTR style = GetWindowLongPtrW(handle_, index);
    SetWindowLongPtrW(handle_, index, (style | set) & ~static_cast<LONG_PTR>(clear));
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWinControl::layoutChildren()
{
    for (TControl* child : controls_) child->parentResized(clientWidth_, clientHeight_);
}

// Takes pixels and searches backwards, because later children are painted over earlier ones. Right
// and bottom edges are outside: a control at pixel 10, 20 wide, covers 10 to 29. Disabled controls
// are found as well.
TControl* TWinControl::graphicChildAt(int x, int y) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() || !c->Visible()) continue;
        const RECT r = c->pixelBounds();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return c;
    }
    return nullptr;
}

namespace {
// A sibling made later lies above `c`; one that is shown and covers all of it hides it.
bool coveredByLaterSibling(const std::vector<TControl*>& siblings, size_t index)
{
    const TControl* c = siblings[index];
    for (size_t j = index + 1; j < siblings.size(); ++j) {
        const TControl* s = siblings[j];
        if (!s->IsWindowed() || !s->Visible()) continue;
        if (s->Left() <= c->Left() && s->Top() <= c->Top() && s->Left() + s->Width() >= c->Left() + c->Width() &&
            s->Top() + s->Height() >= c->Top() + c->Height())
            return true;
    }
    return false;
}
}  // namespace

void TWinControl::collectTabStops(std::vector<TWinControl*>& out) const
{
    std::vector<size_t> order(controls_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        auto tabOrder = [](const TControl* c) { return c->IsWindowed() ? static_cast<const TWinControl*>(c)->TabOrder : 0; };
        return tabOrder(controls_[a]) < tabOrder(controls_[b]);
    });
    for (size_t i : order) {
        TControl* c = controls_[i];
        if (!c->IsWindowed() || !c->Visible() || !c->Enabled()) continue;
        // A control that the user cannot see must not take the keys meant for another.
        if (coveredByLaterSibling(controls_, i)) continue;
        auto* w = static_cast<TWinControl*>(c);
        if (w->TabStop) out.push_back(w);
        w->collectTabStops(out);
    }
}

// The text background and the returned brush use the same colour, so that no boxes show behind the
// text.
HBRUSH TWinControl::controlColor(HDC dc)
{
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(color_));
    return colorBrush();
}

void TWinControl::paintBackground(HDC dc)
{
    RECT r = {};
    GetClientRect(handle_, &r);
    FillRect(dc, &r, colorBrush());
}

// Windows sends a control's notifications to its parent; here they are handed to the child's
// object. A return of false lets the message go on to the default handling, as for a menu command,
// whose lParam is zero.
bool TWinControl::reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMMAND:
        if (TWinControl* child = fromHandle(reinterpret_cast<HWND>(lParam))) {
            child->commandNotify(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        TWinControl* child = header ? fromHandle(header->hwndFrom) : nullptr;
        return child && child != this && child->notify(header, result);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        if (TWinControl* child = fromHandle(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = child->controlColor(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

bool TWinControl::dispatchToGraphicChildren(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SETCURSOR: {
        // The message also comes up from child windows, so only this window's own client area is
        // handled.
        if (reinterpret_cast<HWND>(wParam) != handle_ || LOWORD(lParam) != HTCLIENT) return false;
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(handle_, &p);
        TControl* c = graphicChildAt(p.x, p.y);
        TCursor cursor = c ? c->Cursor() : cursor_;
        // A graphic child with the default cursor falls through to the WM_SETCURSOR case in
        // wndProc, which uses this window's cursor.
        if (cursor == crDefault) return false;
        ::SetCursor(cursorHandle(cursor));
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN:
        // Remembers where the press began; a click needs the release over the same, enabled
        // control. The press itself still gets its default handling.
        pressed_ = graphicChildAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return false;
    case WM_LBUTTONUP: {
        TControl* c = graphicChildAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        bool clicked = c && c == pressed_ && c->Enabled();
        // Cleared before Click, because the handler may change or remove controls.
        pressed_ = nullptr;
        if (clicked) {
            c->Click();
            result = 0;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

LRESULT TWinControl::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (runSentCall(message, lParam)) return 0;
    if (reflect(message, wParam, lParam, result)) return result;
    if (dispatchToGraphicChildren(message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            clientWidth_ = scaleFromDpi(LOWORD(lParam), PixelsPerInch());
            clientHeight_ = scaleFromDpi(HIWORD(lParam), PixelsPerInch());
            layoutChildren();
        }
        break;
    case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            const int dpi = PixelsPerInch();
            if (!(pos->flags & SWP_NOMOVE)) { left_ = scaleFromDpi(pos->x, dpi); top_ = scaleFromDpi(pos->y, dpi); }
            if (!(pos->flags & SWP_NOSIZE)) { width_ = scaleFromDpi(pos->cx, dpi); height_ = scaleFromDpi(pos->cy, dpi); }
        break;
    }
    case WM_SETCURSOR:
        if (cursor_ != crDefault && reinterpret_cast<HWND>(wParam) == handle_ && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(cursorHandle(cursor_));
            return TRUE;
        }
        break;
    case WM_GETOBJECT:
        if (LRESULT answer = answerGetObject(*this, wParam, lParam)) return answer;
        break;
    case WM_CLOSE:
        // Only a form closes. A multi-line edit posts WM_CLOSE to its parent on Escape,
        // and the default handling would destroy the panel with everything on it.
        if (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) return 0;
        break;
    case WM_ERASEBKGND:
        if (!subclassed_) {
            paintBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        }
        break;
    case WM_PAINT:
        if (!subclassed_) {
            const unique_paint_dc paint(handle_);
            const HDC dc = paint.get();
            for (TControl* c : controls_) {
                if (c->IsWindowed() || !c->Visible()) continue;
                int saved = SaveDC(dc);
                const RECT r = c->pixelBounds();
                IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
                SetViewportOrgEx(dc, r.left, r.top, nullptr);
                static_cast<TGraphicControl*>(c)->Paint(dc);
                RestoreDC(dc, saved);
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return defaultProc(message, wParam, lParam);
}

// A subclassed window must continue to the system control's own procedure, or it would lose its
// behaviour.
LRESULT TWinControl::defaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return subclassed_ ? DefSubclassProc(handle_, message, wParam, lParam)
                       : DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TWinControl::staticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TWinControl* self = nullptr;
    // The creation parameter is the object itself, so the link exists from this message on.
    // Messages that arrive earlier find no object and get the default handling.
    if (message == WM_NCCREATE) {
        self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (self) self->attach(window);
    } else {
        self = fromHandle(window);
    }
    if (!self || self->subclassed_) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = self->wndProc(message, wParam, lParam);
    } catch (...) {
        handleCallbackException();
        // Returning zero for WM_NCCREATE would cancel the creation of the window. No exception may
        // pass into the system code that called this.
        result = message == WM_NCCREATE ? TRUE : 0;
    }
    // Done after wndProc, whose default handling still needs handle_.
    if (message == WM_NCDESTROY) self->detach();
    return result;
}

LRESULT CALLBACK TWinControl::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR refData)
{
    auto* self = reinterpret_cast<TWinControl*>(refData);
    // After detach the handle no longer matches, and the message goes straight to the system
    // control.
    if (!self || self->handle_ != window) return DefSubclassProc(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = self->wndProc(message, wParam, lParam);
    } catch (...) {
        handleCallbackException();
        result = 0;
    }
    if (message == WM_NCDESTROY) self->detach();
    return result;
}
