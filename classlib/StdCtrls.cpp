#include "StdCtrls.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {
// The screen's device context for measuring, released at the end of the scope.
class ScreenDC : public unique_window_dc {
public:
    ScreenDC() : unique_window_dc(nullptr) {}
};

// One line of a label's text with the advance of each of its characters.
struct TextLine {
    const wchar_t* text;
    int length;
    std::vector<INT> advances;
    int width;
};

// Splits the text at its line breaks (CR LF, LF or CR) and measures each line in the font
// selected into the device context. The label sizes itself and paints from these figures,
// so that what it paints is exactly as wide as what it measured.
std::vector<TextLine> layoutLines(HDC dc, const UnicodeString& text)
{
    std::vector<TextLine> lines;
    const wchar_t* p = text.c_str();
    const wchar_t* end = p + text.Length();
    do {
        const wchar_t* lineEnd = p;
        while (lineEnd != end && *lineEnd != L'\r' && *lineEnd != L'\n') ++lineEnd;
        TextLine line{p, static_cast<int>(lineEnd - p), std::vector<INT>(static_cast<size_t>(lineEnd - p)), 0};
        if (line.length > 0) {
            // The ends of the first 1, 2, ... characters, turned into each one's advance.
            SIZE size = {};
            GetTextExtentExPointW(dc, line.text, line.length, 0, nullptr, line.advances.data(), &size);
            for (int i = line.length - 1; i > 0; --i) line.advances[i] -= line.advances[i - 1];
            line.width = size.cx;
        }
        lines.push_back(std::move(line));
        if (lineEnd != end && *lineEnd == L'\r' && lineEnd + 1 != end && lineEnd[1] == L'\n') ++lineEnd;
        p = lineEnd == end ? end : lineEnd + 1;
    } while (p != end);
    return lines;
}

int lineHeight(HDC dc)
{
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}
}  // namespace

namespace {
int singleLinePixels(const TFont& font, const UnicodeString& text)
{
    ScreenDC dc;
    unique_select_object selected(dc.get(), font.Handle());
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return r.right;
}
}  // namespace

int singleLineTextWidth(const TFont& font, const UnicodeString& text)
{
    if (ScopedWindowless::active()) return 0;
    return designUnitsCovering(singleLinePixels(font, text), font.PixelsPerInch());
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
    ScreenDC dc;
    unique_select_object font(dc.get(), Font().Handle());
    // An empty label keeps the height of one line.
    UnicodeString text = text_.IsEmpty() ? UnicodeString(_D(" ")) : text_;
    int width = 0, height = 0;
    if (WordWrap) {
        RECT r = {0, 0, scaled(width_), 0};
        DrawTextW(dc.get(), text.c_str(), text.Length(), &r, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
        width = r.right;
        height = r.bottom;
    } else {
        std::vector<TextLine> lines = layoutLines(dc.get(), text);
        for (const TextLine& line : lines) width = std::max(width, line.width);
        height = static_cast<int>(lines.size()) * lineHeight(dc.get());
    }
    // Measured in pixels of the font's DPI; kept in design units that cover them.
    width = designUnitsCovering(width, Font().PixelsPerInch());
    height = designUnitsCovering(height, Font().PixelsPerInch());
    if (width != width_ || height != height_) SetBounds(left_, top_, width, height);
}

void TLabel::Paint(HDC dc)
{
    const RECT bounds = pixelBounds();
    RECT r = {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (!Transparent) FillRect(dc, &r, colorBrush());
    unique_select_object font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? ColorToRGB(Font().Color()) : GetSysColor(COLOR_GRAYTEXT));
    if (WordWrap) {
        UINT format = DT_NOPREFIX | DT_WORDBREAK;
        if (Alignment == taCenter) format |= DT_CENTER;
        if (Alignment == taRightJustify) format |= DT_RIGHT;
        DrawTextW(dc, text_.c_str(), text_.Length(), &r, format);
        return;
    }
    // Each character at the advance that measuring gave it. Left to itself, Wine places the
    // glyphs of small unsmoothed text at their hinted advances, which differ from the measured
    // ones by a pixel here and there: a line of digits would come out wider than the label.
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const int height = lineHeight(dc);
    int top = 0;
    for (const TextLine& line : layoutLines(dc, text_)) {
        int left = 0;
        if (Alignment == taCenter) left = (r.right - line.width) / 2;
        if (Alignment == taRightJustify) left = r.right - line.width;
        if (line.length > 0)
            ExtTextOutW(dc, left, top, ETO_CLIPPED, &r, line.text, static_cast<UINT>(line.length), line.advances.data());
        top += height;
    }
}

// ---------------------------------------------------------------- TButton

void TButton::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_BUTTONW;
    params.style |= Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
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
    const int dpi = PixelsPerInch();
    return designUnitsCovering(systemMetricForDpi(SM_CXMENUCHECK, dpi) + scaleToDpi(4, dpi) + singleLinePixels(Font(), Caption()), dpi);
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

// Lines used from a worker thread are read and written by the memo's window thread,
// which owns the window and the lines that wait for it: `call` runs there.
bool TMemoLines::forwarded(const std::function<void()>& call) const
{
    if (!offWindowThread(memo_.Handle())) return false;
    callOnWindowThread(memo_.Handle(), call);
    return true;
}

// Counted without building the list: a progress memo asks for it with every line added.
int TMemoLines::Count() const
{
    int count = 0;
    if (forwarded([&] { count = Count(); })) return count;
    return lineCountOf(memo_.Text());
}

UnicodeString TMemoLines::Get(int index) const
{
    UnicodeString line;
    if (forwarded([&] { line = Get(index); })) return line;
    TStringList lines;
    split(lines);
    return lines.Get(index);
}

void TMemoLines::Put(int index, const UnicodeString& text)
{
    if (forwarded([&] { Put(index, text); })) return;
    TStringList lines;
    split(lines);
    lines.Put(index, text);
    join(lines);
}

void TMemoLines::Insert(int index, const UnicodeString& text)
{
    if (forwarded([&] { Insert(index, text); })) return;
    UnicodeString current = memo_.Text();
    insertInto(current, lineCountOf(current), index, text);
}

int TMemoLines::Add(const UnicodeString& text)
{
    int index = 0;
    if (forwarded([&] { index = Add(text); })) return index;
    if (!pending_.IsEmpty()) {
        // Within an update, after a line that already waits: no read of the window at all.
        if (memo_.OnLineAdded) memo_.OnLineAdded(text);
        pending_ += UnicodeString(_D("\r\n")) + text;
        return countWithPending_++;
    }
    UnicodeString current = memo_.Text();
    const int count = lineCountOf(current);
    insertInto(current, count, count, text);
    return count;
}

void TMemoLines::BeginUpdate()
{
    if (forwarded([&] { BeginUpdate(); })) return;
    ++updateDepth_;
}

void TMemoLines::EndUpdate()
{
    if (forwarded([&] { EndUpdate(); })) return;
    if (updateDepth_ > 0 && --updateDepth_ == 0) flushPending();
}

void TMemoLines::flushPending() const
{
    if (pending_.IsEmpty()) return;
    UnicodeString piece;
    std::swap(piece, pending_);
    if (!memo_.HandleAllocated()) return;
    const int end = GetWindowTextLengthW(memo_.Handle());
    SendMessageW(memo_.Handle(), EM_SETSEL, end, end);
    SendMessageW(memo_.Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

void TMemoLines::insertInto(const UnicodeString& current, int count, int index, const UnicodeString& text)
{
    if (memo_.OnLineAdded) memo_.OnLineAdded(text);
    const bool appending = index == count && !current.IsEmpty() && current[current.Length()] != _D('\n') &&
                           current[current.Length()] != _D('\r');
    if (appending && memo_.HandleAllocated()) {
        // Appended in place: the caret stays at the new line, as a progress log needs, and
        // the memo's text is not rebuilt with every line. Within an update the line waits.
        pending_ = UnicodeString(_D("\r\n")) + text;
        countWithPending_ = count + 1;
        if (updateDepth_ == 0) flushPending();
        return;
    }
    if (appending) {
        memo_.SetText(current + _D("\r\n") + text);
        return;
    }
    TStringList lines;
    lines.SetText(current);
    lines.Insert(index, text);
    join(lines);
}

void TMemoLines::Delete(int index)
{
    if (forwarded([&] { Delete(index); })) return;
    TStringList lines;
    split(lines);
    lines.Delete(index);
    join(lines);
}

void TMemoLines::Clear() { memo_.SetText(UnicodeString()); }

void TMemoLines::SetText(const UnicodeString& text) { memo_.SetText(text); }

UnicodeString TMemo::Text() const
{
    UnicodeString text;
    if (offWindowThread(handle_)) {
        callOnWindowThread(handle_, [&] { text = Text(); });
        return text;
    }
    lines_.flushPending();
    return TEdit::Text();
}

void TMemo::SetText(const UnicodeString& text)
{
    if (offWindowThread(handle_)) {
        callOnWindowThread(handle_, [&] { SetText(text); });
        return;
    }
    lines_.flushPending();  // replaced at once, but in the order the lines came
    TEdit::SetText(text);
}
