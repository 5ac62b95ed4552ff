// A text dump of a form's components: what the designer set and what the windows show.
#pragma once

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "LinkLabel.h"

#include <algorithm>
#include <sstream>
#include <vector>
#include <string>
#include <utility>

inline const char* componentKind(TComponent* c)
{
    if (dynamic_cast<TForm*>(c)) return "form";
    if (dynamic_cast<TPanel*>(c)) return "panel";
    if (dynamic_cast<TShape*>(c)) return "shape";
    if (dynamic_cast<TLabel*>(c)) return "label";
    if (dynamic_cast<TLinkLabel*>(c)) return "link";
    if (dynamic_cast<TImage*>(c)) return "image";
    if (dynamic_cast<TMemo*>(c)) return "memo";
    if (dynamic_cast<TEdit*>(c)) return "edit";
    if (dynamic_cast<TCheckBox*>(c)) return "checkbox";
    if (dynamic_cast<TButton*>(c)) return "button";
    if (dynamic_cast<TStatusBar*>(c)) return "statusbar";
    if (dynamic_cast<TOpenDialog*>(c)) return "opendialog";
    if (dynamic_cast<TBalloonHint*>(c)) return "balloonhint";
    return "component";
}

inline std::string anchorText(TAnchors a)
{
    std::string out;
    if (a & akLeft) out += "L";
    if (a & akTop) out += "T";
    if (a & akRight) out += "R";
    if (a & akBottom) out += "B";
    return out;
}

inline std::string shortText(const UnicodeString& text)
{
    std::string out;
    for (char c : text.SubString(1, 40).toUtf8()) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    if (text.Length() > 40) out += "...";
    return out;
}

// How many pixels of a bitmap of the given size and colour `paint` changes.
template <class Paint>
int inkPixels(int width, int height, COLORREF background, Paint paint)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    scope_exit deleteDc([&] { DeleteDC(dc); });
    void* bits = nullptr;
    unique_hbitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return -1;
    unique_select_object selected(dc, bitmap.get());
    unique_hbrush brush(CreateSolidBrush(background));
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, brush.get());
    paint(dc);
    GdiFlush();
    // The bitmap holds 0x00RRGGBB, a COLORREF 0x00BBGGRR.
    const DWORD backgroundPixel = RGB(GetBValue(background), GetGValue(background), GetRValue(background));
    const auto* pixel = static_cast<const DWORD*>(bits);
    int ink = 0;
    for (int i = 0; i < width * height; ++i)
        if ((pixel[i] & 0xFFFFFF) != backgroundPixel) ++ink;
    return ink;
}

// A control's size in pixels at its form's DPI (Width and Height are design units).
inline SIZE pixelSize(const TControl& control)
{
    const RECT r = control.pixelBounds();
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The pixels a label's text takes when it is drawn with nothing to stop it, and those the
// label's own painting within its bounds leaves: fewer means the label cuts its text. This
// checks what is drawn rather than what is measured, which Wine does not always match.
inline std::pair<int, int> labelTextInk(TLabel& label)
{
    const COLORREF background = ColorToRGB(label.Color());
    const UnicodeString text = label.Caption();
    const SIZE size = pixelSize(label);
    const int wideWidth = 2 * size.cx + 64, tallHeight = 2 * size.cy + 16;
    int whole = inkPixels(wideWidth, tallHeight, background, [&](HDC dc) {
        unique_select_object font(dc, label.Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, background ^ 0xFFFFFF);
        RECT r = {0, 0, wideWidth, tallHeight};
        DrawTextW(dc, text.c_str(), text.Length(), &r, DT_NOPREFIX | DT_NOCLIP);
    });
    int painted = inkPixels(size.cx, size.cy, background, [&](HDC dc) { label.Paint(dc); });
    return {whole, painted};
}

// The visible labels, check boxes and buttons of a form whose caption, measured with the
// font the control draws it with, is wider than the control: each as "name (needs N, has M)"
// in pixels at the form's DPI; and the labels that paint only part of their text:
// "name (paints N of M pixels of its text)".
inline std::vector<std::string> textsThatDoNotFit(TForm& form)
{
    std::vector<std::string> clipped;
    HDC dc = GetDC(nullptr);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (!control || !control->Visible()) continue;
        const int dpi = control->PixelsPerInch();
        int frame = 0;  // what the control draws beside its text
        if (dynamic_cast<TCheckBox*>(control)) frame = systemMetricForDpi(SM_CXMENUCHECK, dpi) + scaleToDpi(4, dpi);
        else if (dynamic_cast<TButton*>(control)) frame = scaleToDpi(8, dpi);
        else if (!dynamic_cast<TLabel*>(control) && !dynamic_cast<TLinkLabel*>(control)) continue;
        UnicodeString text = control->Caption();
        if (text.IsEmpty()) continue;
        HFONT font = control->Font().Handle();
        if (auto* w = dynamic_cast<TWinControl*>(control)) {
            HFONT windowFont = reinterpret_cast<HFONT>(SendMessageW(w->Handle(), WM_GETFONT, 0, 0));
            if (windowFont) font = windowFont;
        }
        HGDIOBJ old = SelectObject(dc, font);
        RECT r = {0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
        SelectObject(dc, old);
        int needs = r.right + frame;
        int has = pixelSize(*control).cx;
        if (auto* w = dynamic_cast<TWinControl*>(control)) {
            RECT window = {};
            GetWindowRect(w->Handle(), &window);
            has = window.right - window.left;
        }
        if (needs > has)
            clipped.push_back(control->Name.toUtf8() + " (needs " + std::to_string(needs) + ", has " +
                              std::to_string(has) + ")");
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            auto [whole, painted] = labelTextInk(*label);
            if (painted < whole)
                clipped.push_back(control->Name.toUtf8() + " (paints " + std::to_string(painted) + " of " +
                                  std::to_string(whole) + " pixels of its text)");
        }
    }
    ReleaseDC(nullptr, dc);
    return clipped;
}

// The width in pixels of one line of `text` in `font`, as a label lays it out.
inline int textPixels(const TFont& font, const UnicodeString& text)
{
    HDC dc = GetDC(nullptr);
    scope_exit release([&] { ReleaseDC(nullptr, dc); });
    unique_select_object selected(dc, font.Handle());
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return r.right;
}

// The shown labels whose text runs into another shown control of their parent (a picture,
// a window, another label; not the shape they lie on): "label over control" for each.
inline std::vector<std::string> labelsOverOtherControls(TForm& form)
{
    std::vector<std::string> overlaps;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(form.Components(i));
        if (!label || !label->Showing() || label->Caption().IsEmpty() || !label->Parent()) continue;
        RECT text = label->pixelBounds();
        text.right = std::min(text.right, text.left + textPixels(label->Font(), label->Caption()));
        TWinControl* parent = label->Parent();
        for (int j = 0; j < parent->ControlCount(); ++j) {
            TControl* other = parent->Controls(j);
            if (other == label || !other->Visible() || dynamic_cast<TShape*>(other)) continue;
            RECT place = other->pixelBounds(), both = {};
            if (IntersectRect(&both, &text, &place))
                overlaps.push_back(label->Name.toUtf8() + " over " + other->Name.toUtf8());
        }
    }
    return overlaps;
}

// One line per component in creation order. Windowed controls also show what their
// window reports (visible, enabled, text, check state, size) through the Windows API.
inline std::string dumpForm(TForm& form)
{
    std::ostringstream out;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent* c = form.Components(i);
        out << c->Name.toUtf8() << " " << componentKind(c);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            out << " parent=" << (control->Parent() ? control->Parent()->Name.toUtf8() : std::string("-")) << " "
                << control->Left() << "," << control->Top() << " " << control->Width() << "x" << control->Height()
                << " anchors=" << anchorText(control->Anchors()) << (control->Visible() ? " visible" : " hidden")
                << (control->Enabled() ? " enabled" : " disabled");
            if (control->Cursor() == crHandPoint) out << " handcursor";
            if (control->OnClick) out << " onclick";
            if (auto* w = dynamic_cast<TWinControl*>(c)) {
                HWND h = w->Handle();
                RECT r = {};
                GetWindowRect(h, &r);
                MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
                out << " | window " << r.left << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top)
                    << ((GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) ? " shown" : " not-shown")
                    << (IsWindowEnabled(h) ? " enabled" : " disabled");
                if (auto* box = dynamic_cast<TCheckBox*>(c))
                    out << (SendMessageW(box->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED ? " checked" : " unchecked");
                if (!dynamic_cast<TMemo*>(c)) out << " \"" << shortText(w->Text()) << "\"";
                if (dynamic_cast<TLinkLabel*>(c)) {
                    TFontStyles s = w->Font().Style();
                    if (s & fsBold) out << " bold";
                    if (s & fsUnderline) out << " underline";
                    if (w->Font().Color() == clBlue) out << " blue";
                }
            } else {
                out << " \"" << shortText(control->Caption()) << "\"";
                if (auto* label = dynamic_cast<TLabel*>(c)) {
                    TFontStyles s = label->Font().Style();
                    if (s & fsBold) out << " bold";
                    if (s & fsUnderline) out << " underline";
                    if (label->Font().Color() == clBlue) out << " blue";
                }
                if (auto* image = dynamic_cast<TImage*>(c))
                    out << (image->Picture().Empty() ? " no-picture" : " picture") << (image->Stretch ? " stretched" : "");
            }
        }
        out << "\n";
    }
    return out.str();
}
