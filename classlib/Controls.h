// Controls over Win32 windows: graphic controls painted by their parent, windowed
// controls with one window procedure, reflected notifications and anchors. Positions,
// sizes and font heights are in the 96-DPI units of the form's design; the windows and
// the painting get them scaled to the DPI of the form's screen.
#pragma once

#include "Classes.h"
#include "CrossThread.h"
#include "Graphics.h"

#include <functional>
#include <vector>

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
constexpr TAnchors akAll = akLeft | akTop | akRight | akBottom;
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    // The DPI the control is shown at: its form's (a control without a form: the start DPI).
    virtual int PixelsPerInch() const;
    // A design length or position in pixels at the control's DPI.
    int scaled(int value) const { return scaleToDpi(value, PixelsPerInch()); }
    // The control's rectangle in pixels, in its parent's client coordinates.
    RECT pixelBounds() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Moves the control; anchors then keep its distances to the parent's edges.
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }

    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align) { align_ = align; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // The control and all its parents are visible.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are the same string, as in the class library.
    virtual UnicodeString Text() const { return text_; }
    virtual void SetText(const UnicodeString& text);
    UnicodeString Caption() const { return Text(); }
    void SetCaption(const UnicodeString& caption) { SetText(caption); }

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont = true;
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

    UnicodeString Hint;
    bool ShowHint = false;
    // The name accessibility clients read for the control when its own text does not name
    // it (an edit named by the label before it, a text without a caption); empty: its text.
    UnicodeString AccessibleName;
    // The label that names the control for accessibility clients (its caption without the
    // closing colon), when AccessibleName is empty.
    TControl* LabelledBy = nullptr;

    TNotifyEvent OnClick;
    // Raises OnClick.
    virtual void Click();

    virtual bool IsWindowed() const { return false; }
    // Brush of the control's colour, made on first use.
    HBRUSH colorBrush() const;

protected:
    friend class TWinControl;
    // Hooks for the derived controls.
    virtual void boundsChanged() {}
    virtual void visibleChanged() {}
    virtual void enabledChanged() {}
    virtual void textChanged() {}
    virtual void fontChanged() {}
    virtual void colorChanged() {}
    // The form's DPI changed: fonts, windows and pictures follow.
    virtual void dpiChanged();
    // Recomputes the bounds after the parent's client area changed size.
    virtual void parentResized(int clientWidth, int clientHeight);
    void rememberAnchorGaps();
    // Repaints the control's area.
    virtual void invalidate();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TWinControl* parent_ = nullptr;
    TAnchors anchors_ = akLeft | akTop;
    TAlign align_ = alNone;
    int rightGap_ = 0, bottomGap_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    UnicodeString text_;
    TFont font_;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TCursor cursor_ = crDefault;
    mutable unique_hbrush brush_;
};

// A control without a window of its own: its parent paints it and passes it the mouse.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    // Paints in the control's own pixel coordinates (the origin is its top-left corner).
    virtual void Paint(HDC dc) = 0;

protected:
    void invalidate() override;
    void boundsChanged() override { invalidate(); }
    void visibleChanged() override;
    void textChanged() override { invalidate(); }
    void fontChanged() override { invalidate(); }
    void colorChanged() override { invalidate(); }
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    void SetParent(TWinControl* parent) override;
    HWND Handle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    bool IsWindowed() const override { return true; }
    // The window is of our own class (a form, a panel): the system knows nothing of what it
    // paints and has no accessibility object of its own for it.
    bool usesOwnClass() const { return handle_ && !subclassed_; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    bool TabStop = false;
    // Among its siblings a lower value comes first in the Tab order; equal values keep the
    // creation order.
    int TabOrder = 0;
    void SetFocus();
    bool Focused() const;

    UnicodeString Text() const override;

    // The object behind one of our windows, or nullptr.
    static TWinControl* fromHandle(HWND window);
    // Creates the window, and those of the windowed children that wait for it.
    void createHandle();

protected:
    friend class TControl;
    struct CreateParams {
        const wchar_t* className = nullptr;  // a system class; nullptr: our own class below
        const wchar_t* ownClassName = L"TWinControl";
        DWORD style = 0;
        DWORD exStyle = 0;
        HWND parentWindow = nullptr;
        int left = 0, top = 0, width = 0, height = 0;
    };
    virtual void createParams(CreateParams& params) const;
    virtual void afterCreate() {}
    // Our window procedure for this control; returns the message's result.
    virtual LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT defaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Reflected notifications from the parent.
    virtual void commandNotify(WORD /*code*/) {}
    virtual bool notify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    // Colours for WM_CTLCOLOR*; nullptr leaves the default.
    virtual HBRUSH controlColor(HDC dc);
    // Paints the control's own face before its graphic children (our window classes only).
    virtual void paintBackground(HDC dc);

    void boundsChanged() override;
    void visibleChanged() override;
    void enabledChanged() override;
    void textChanged() override;
    void fontChanged() override;
    void colorChanged() override;
    void dpiChanged() override;
    void invalidate() override;
    void setClientSize(int width, int height);
    void updateStyle(DWORD set, DWORD clear, bool extended = false);

    void addControl(TControl* child);
    void removeControl(TControl* child);
    TControl* graphicChildAt(int x, int y) const;
    // The windowed descendants that take the focus with Tab, in creation order: visible,
    // enabled and not hidden beneath a later sibling window that covers them.
    void collectTabStops(std::vector<TWinControl*>& out) const;
    // Runs a call sent by callOnWindowThread.
    static bool runSentCall(UINT message, LPARAM lParam);

    HWND handle_ = nullptr;

private:
    static LRESULT CALLBACK staticWndProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void attach(HWND window);
    void detach();
    void destroyHandle();
    void layoutChildren();
    bool reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool dispatchToGraphicChildren(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    std::vector<TControl*> controls_;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool subclassed_ = false;
    TControl* pressed_ = nullptr;
    friend class TForm;
    friend class TApplication;
};

// Reports an exception caught at a window procedure or callback (the application's
// exception box); no exception crosses a Win32 callback.
void handleCallbackException() noexcept;

// Creates one control of a form's designer table, owned by `owner` and shown on `parent`;
// `setup` gives the settings that must hold before the control gets its window (hidden,
// no bevel, scroll bars, ...).
template <class T, class Setup>
T* placeControl(TComponent* owner, const wchar_t* name, TWinControl* parent, int left, int top, int width, int height,
                TAnchors anchors, Setup setup)
{
    T* control = makeComponent<T>(owner);
    control->Name = name;
    setup(control);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    control->SetAnchors(anchors);
    return control;
}

template <class T>
T* placeControl(TComponent* owner, const wchar_t* name, TWinControl* parent, int left, int top, int width,
                int height, TAnchors anchors = akLeft | akTop)
{
    return placeControl<T>(owner, name, parent, left, top, width, height, anchors, [](T*) {});
}
