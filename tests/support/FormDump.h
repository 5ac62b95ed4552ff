// A text dump of a form's components: what the designer set and what the windows show.
#pragma once

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"

#include <sstream>
#include <vector>
#include <string>

inline const char* componentKind(TComponent* c)
{
    if (dynamic_cast<TForm*>(c)) return "form";
    if (dynamic_cast<TPanel*>(c)) return "panel";
    if (dynamic_cast<TShape*>(c)) return "shape";
    if (dynamic_cast<TLabel*>(c)) return "label";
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

// The visible labels, check boxes and buttons of a form whose caption, measured with the
// font the control draws it with, is wider than the control: each as "name (needs N, has M)".
inline std::vector<std::string> textsThatDoNotFit(TForm& form)
{
    std::vector<std::string> clipped;
    HDC dc = GetDC(nullptr);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (!control || !control->Visible()) continue;
        int frame = 0;  // what the control draws beside its text
        if (dynamic_cast<TCheckBox*>(control)) frame = GetSystemMetrics(SM_CXMENUCHECK) + 4;
        else if (dynamic_cast<TButton*>(control)) frame = 8;
        else if (!dynamic_cast<TLabel*>(control)) continue;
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
        if (needs > control->Width())
            clipped.push_back(control->Name.toUtf8() + " (needs " + std::to_string(needs) + ", has " +
                              std::to_string(control->Width()) + ")");
    }
    ReleaseDC(nullptr, dc);
    return clipped;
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
