#include "StdCtrls.h"

#include <commctrl.h>

int singleLineTextWidth(const TFont& font, const UnicodeString& text)
{
    if (ScopedWindowless::active()) return 0;
    HDC dc = GetDC(nullptr);
    RECT r = {0, 0, 0, 0};
    {
        unique_select_object selected(dc, font.Handle());
        DrawTextW(dc, text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    }
    ReleaseDC(nullptr, dc);
    return r.right;
}

// ---------------------------------------------------------------- TLabel

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    adjustSize();
}

void TLabel::textChanged()
{
    adjustSize();
    invalidate();
}

void TLabel::fontChanged()
{
    adjustSize();
    invalidate();
}

void TLabel::adjustSize()
{
    if (!autoSize_ || ScopedWindowless::active()) return;
    HDC dc = GetDC(nullptr);
    unique_select_object font(dc, Font().Handle());
    RECT r = {0, 0, WordWrap ? width_ : 0, 0};
    UnicodeString text = text_.IsEmpty() ? UnicodeString(_D(" ")) : text_;
    DrawTextW(dc, text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0));
    ReleaseDC(nullptr, dc);
    if (r.right != width_ || r.bottom != height_) SetBounds(left_, top_, r.right, r.bottom);
}

void TLabel::Paint(HDC dc)
{
    RECT r = {0, 0, width_, height_};
    if (!Transparent) FillRect(dc, &r, colorBrush());
    unique_select_object font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? ColorToRGB(Font().Color()) : GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    if (Alignment == taCenter) format |= DT_CENTER;
    if (Alignment == taRightJustify) format |= DT_RIGHT;
    DrawTextW(dc, text_.c_str(), text_.Length(), &r, format);
}

// ---------------------------------------------------------------- TButton

void TButton::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_BUTTONW;
    params.style |= BS_PUSHBUTTON;
}

void TButton::commandNotify(WORD code)
{
    if (code == BN_CLICKED) Click();
}

// ---------------------------------------------------------------- TButtonControl

void TButtonControl::createButtonParams(CreateParams& params, DWORD style) const
{
    TWinControl::createParams(params);
    params.className = WC_BUTTONW;
    params.style |= style;
}

void TButtonControl::afterCreate() { storeChecked(checked_); }

bool TButtonControl::Checked() const
{
    if (handle_) return SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TButtonControl::storeChecked(bool checked)
{
    checked_ = checked;
    if (handle_) SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---------------------------------------------------------------- TCheckBox

void TCheckBox::createParams(CreateParams& params) const { createButtonParams(params, BS_AUTOCHECKBOX); }

void TCheckBox::SetChecked(bool checked)
{
    if (checked == Checked()) return;
    storeChecked(checked);
    Click();
}

int TCheckBox::CaptionWidth() const
{
    // The box, the gap the button control leaves after it, the text.
    if (ScopedWindowless::active()) return 0;
    return GetSystemMetrics(SM_CXMENUCHECK) + 4 + singleLineTextWidth(Font(), Caption());
}

void TCheckBox::commandNotify(WORD code)
{
    if (code != BN_CLICKED) return;
    checked_ = Checked();
    Click();
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    color_ = clWindow;
    parentColor_ = false;
}

void TEdit::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_EDITW;
    params.style |= ES_AUTOHSCROLL;
    if (readOnly_) params.style |= ES_READONLY;
    if (BorderStyle != bsNone) params.exStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (handle_) SendMessageW(handle_, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void TEdit::commandNotify(WORD code)
{
    if (code == EN_CHANGE && OnChange) OnChange(this);
}

HBRUSH TEdit::controlColor(HDC dc)
{
    // A read-only box keeps its own colour (the system would grey it).
    SetTextColor(dc, ColorToRGB(enabled_ ? Font().Color() : static_cast<TColor>(clSystemColor | COLOR_GRAYTEXT)));
    SetBkColor(dc, ColorToRGB(color_));
    return colorBrush();
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TComponent* owner) : TEdit(owner), lines_(*this) {}

void TMemo::createParams(CreateParams& params) const
{
    TEdit::createParams(params);
    params.style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    params.style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (ScrollBars == ssVertical || ScrollBars == ssBoth) params.style |= WS_VSCROLL;
    if (ScrollBars == ssHorizontal || ScrollBars == ssBoth) params.style |= WS_HSCROLL;
    // Lines wrap only when there is no horizontal scroll bar.
    if (!WordWrap || ScrollBars == ssHorizontal || ScrollBars == ssBoth) params.style |= ES_AUTOHSCROLL;
}

void TMemo::afterCreate()
{
    SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);  // no 32K limit
}

void TMemoLines::split(TStringList& lines) const { lines.SetText(memo_.Text()); }

void TMemoLines::join(const TStringList& lines)
{
    UnicodeString text = lines.Text();
    // No line break after the last line, so that the memo shows no empty line.
    if (text.Length() >= 2) text.SetLength(text.Length() - 2);
    memo_.SetText(text);
}

namespace {
// The number of lines TStrings::SetText makes of `text`: each CR, LF or CR LF ends one,
// and text after the last break is one more.
int lineCountOf(const UnicodeString& text)
{
    const WideStdString& s = text.str();
    int count = 0;
    size_t i = 0, start = 0;
    while (i < s.size()) {
        if (s[i] == _D('\r') || s[i] == _D('\n')) {
            ++count;
            if (s[i] == _D('\r') && i + 1 < s.size() && s[i + 1] == _D('\n')) ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    return count + (start < s.size() ? 1 : 0);
}
}  // namespace

// Counted without building the list: a progress memo asks for it with every line added.
int TMemoLines::Count() const { return lineCountOf(memo_.Text()); }

UnicodeString TMemoLines::Get(int index) const
{
    TStringList lines;
    split(lines);
    return lines.Get(index);
}

void TMemoLines::Put(int index, const UnicodeString& text)
{
    TStringList lines;
    split(lines);
    lines.Put(index, text);
    join(lines);
}

void TMemoLines::Insert(int index, const UnicodeString& text)
{
    if (memo_.OnLineAdded) memo_.OnLineAdded(text);
    UnicodeString current = memo_.Text();
    if (index == lineCountOf(current)) {
        // Appending keeps the caret at the new line, as a progress log needs.
        if (!current.IsEmpty() && current[current.Length()] != _D('\n')) {
            if (memo_.HandleAllocated()) {
                int end = GetWindowTextLengthW(memo_.Handle());
                SendMessageW(memo_.Handle(), EM_SETSEL, end, end);
                UnicodeString piece = UnicodeString(_D("\r\n")) + text;
                SendMessageW(memo_.Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
                return;
            }
        }
    }
    TStringList lines;
    lines.SetText(current);
    lines.Insert(index, text);
    join(lines);
}

void TMemoLines::Delete(int index)
{
    TStringList lines;
    split(lines);
    lines.Delete(index);
    join(lines);
}

void TMemoLines::Clear() { memo_.SetText(UnicodeString()); }

void TMemoLines::SetText(const UnicodeString& text) { memo_.SetText(text); }
