// The log view: its text, measuring, painting and scrolling; the window's messages are in
// logViewMessages.cpp, the caret's moves are TLogCaret's (logCaret.h).
#include "logviewer/logView.h"

#include "logviewer/logViewAccessible.h"
#include "logviewer/utf16.h"
#include "SysUtils.h"
#include "WinHandle.h"


#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Characters measured or drawn in one call of the text functions: a line of millions of
// characters (a log without line breaks) is walked in runs and drawn only where it shows.
constexpr std::size_t longestRun = 1024;
// Lines up to this length have their width measured when they are painted; a longer one's
// width is estimated from its length.
constexpr std::size_t measuredLineLength = 4096;
// No line is laid out further to the right than this (pixels).
constexpr int widestLine = 1 << 30;

// A device context of a window (the screen's for none) with a font selected.
class FontDC {
public:
    FontDC(HWND window, HFONT font) : dc_(window), font_(dc_.get(), font) {}
    HDC get() const { return dc_.get(); }

private:
    // Declared before font_, so the context exists when the font is selected into it.
    unique_window_dc dc_;
    unique_select_object font_;  // put back before the context is released
};

// Expects at most longestRun characters, as walkLine's runs and parts of them are, so the length
// fits an int. An empty text has width 0 without a call.
int textWidth(HDC dc, const WideChar* text, std::size_t length)
{
    SIZE size = {};
    if (length > 0) GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
    return size.cx;
}

// A piece of a line that one call of the text functions takes: the text between two tabs,
// at most longestRun characters, a surrogate pair never cut; or one tab. x is in pixels
// from the line's start.
struct Run {
    // Columns counted from the line's start; `to` is the column after the run's last character.
    std::size_t from, to;
    int x, width;
    bool tab;
};

// Walks a line run by run from its start; `visit` returns false to stop.
template <class Visit>
void walkLine(HDC dc, const WideChar* text, std::size_t length, int tabWidth, Visit&& visit)
{
    int x = 0;
    // x stays an int: the walk ends once it reaches widestLine, so a run is added only to a value
    // below that.
    for (std::size_t i = 0; i < length && x < widestLine;) {
        Run run{i, i + 1, x, 0, text[i] == L'\t'};
        if (run.tab) {
            // Up to the next multiple of tabWidth: with 64, a tab at x = 70 is 58 wide and ends at
            // 128; one that starts exactly on a stop, at 64, takes the full 64.
            run.width = tabWidth - x % tabWidth;
        } else {
            std::size_t end = i;
            while (end < length && end - i < longestRun && text[end] != L'\t') ++end;
            // The low half of a pair would start the next run, so its high half is left for that
            // run too: a run from 0 that would end at 1024 ends at 1023. A run of one character is
            // not shortened, since an empty run would keep the walk from going on.
            if (end < length && isLowSurrogate(text[end]) && end - 1 > i) --end;
            run.to = end;
            run.width = textWidth(dc, text + i, end - i);
        }
        // The visitor sees the run before x moves on, so run.x is where the run begins.
        if (!visit(run)) return;
        x += run.width;
        i = run.to;
    }
}

}  // namespace

// ---------------------------------------------------------------- TLogViewLines

int TLogViewLines::Count() const
{
    const TLineBuffer& text = view_.Buffer();
    if (text.empty()) return 0;
    // After a final line break the buffer has one more, empty line. The caret can stand there, but
    // it is no entry of this list.
    const std::size_t count = text.lineCount() - (text.endsWithLineBreak() ? 1 : 0);
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

UnicodeString TLogViewLines::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(_D("List index out of bounds (") + UnicodeString(index) + _D(")"));
    const TLineBuffer& text = view_.Buffer();
    const auto line = static_cast<std::size_t>(index);
    return UnicodeString(WideStdString(text.data() + text.lineStart(line), text.lineLength(line)));
}

// Put, Insert and Delete all end here: each splits the whole text into a list, changes it and sets
// it again. That costs time in proportion to the whole log, and SetText puts the caret, the
// selection and the scroll position back to the start.
void TLogViewLines::rebuild(const TStringList& lines)
{
    UnicodeString text = lines.Text();
    // No line break after the last line, as a memo shows it.
    if (text.Length() >= 2) text.SetLength(text.Length() - 2);
    view_.SetText(text);
}

void TLogViewLines::Put(int index, const UnicodeString& text)
{
    TStringList lines;
    lines.SetText(view_.Text());
    lines.Put(index, text);
    rebuild(lines);
}

void TLogViewLines::Insert(int index, const UnicodeString& text)
{
    // At the end nothing has to be rebuilt: Add only appends, which leaves the caret and the
    // scroll position alone.
    if (index == Count()) {
        Add(text);
        return;
    }
    TStringList lines;
    lines.SetText(view_.Text());
    lines.Insert(index, text);
    rebuild(lines);
}

int TLogViewLines::Add(const UnicodeString& text)
{
    // Counted before anything is appended, so it is the index of the first new line even when the
    // text holds several.
    const int index = Count();
    // Without this break the new text would run on from an open last line. After "a", adding an
    // empty line appends two breaks: this one ends "a", the next one makes the empty line, and
    // Count() goes from 1 to 2.
    if (view_.LastLineOpen()) view_.Append(_D("\r\n"));
    // An empty line needs a line break of its own to count.
    view_.Append(text.IsEmpty() ? UnicodeString(_D("\r\n")) : text);
    return index;
}

void TLogViewLines::Delete(int index)
{
    TStringList lines;
    lines.SetText(view_.Text());
    lines.Delete(index);
    rebuild(lines);
}

void TLogViewLines::Clear() { view_.Clear(); }

void TLogViewLines::SetText(const UnicodeString& text) { view_.SetText(text); }

// ---------------------------------------------------------------- TLogView

TLogView::TLogView(TComponent* owner) : TWinControl(owner), lines_(*this), caret_(text_, *this)
{
    TabStop = true;
    color_ = clWindow;
    parentColor_ = false;
}

TLogView::~TLogView() = default;

void TLogView::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.ownClassName = L"TLogView";
    params.style |= WS_VSCROLL | WS_HSCROLL;
    params.exStyle |= WS_EX_CLIENTEDGE;
}

void TLogView::afterCreate() { updateScrollBars(); }

void TLogView::fontChanged()
{
    // Cleared first, so that every later metrics() call, here or once a window exists, measures
    // the new font.
    metricsValid_ = false;
    TWinControl::fontChanged();
    if (!handle_) return;
    // The system caret keeps the height it was created with, so it is made anew for the new line
    // height. A new caret is hidden until ShowCaret.
    if (caretShown_) {
        DestroyCaret();
        CreateCaret(handle_, nullptr, 1, metrics().lineHeight);
        ShowCaret(handle_);
    }
    updateScrollBars();
    // Same position, but clamped again, because another line height changes how many lines fit a
    // page.
    scrollTo(static_cast<long long>(topLine_), scrollX_);
    // scrollTo returns early when the position did not change, so the caret and the repaint are
    // seen to here in either case.
    placeCaret();
    InvalidateRect(handle_, nullptr, FALSE);
}

// Measured on first use after a font change and then kept. It also works before the window exists,
// with the screen's context. The lower bounds of 1 matter because lineHeight and tabWidth are
// divisors in PageLines, positionAt and walkLine.
const TLogView::Metrics& TLogView::metrics() const
{
    if (metricsValid_) return metrics_;
    FontDC dc(handle_, font_.Handle());
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc.get(), &tm);
    metrics_.lineHeight = std::max<int>(1, tm.tmHeight);
    // A fixed-pitch font's average width is every character's: a line's width is its length.
    metrics_.charWidth = std::max<int>(1, tm.tmAveCharWidth);
    metrics_.tabWidth = 8 * metrics_.charWidth;
    metrics_.margin = scaled(2);
    metricsValid_ = true;
    return metrics_;
}

// Before the window exists the control's own width, scaled to pixels, stands in for the client
// area.
int TLogView::clientPixelWidth() const
{
    RECT client = {};
    if (handle_) GetClientRect(handle_, &client);
    else client.right = scaled(width_);
    return std::max<int>(0, client.right);
}

int TLogView::clientPixelHeight() const
{
    RECT client = {};
    if (handle_) GetClientRect(handle_, &client);
    else client.bottom = scaled(height_);
    return std::max<int>(0, client.bottom);
}

// Only lines that show in full count: 100 pixels with lines of 16 give 6, though part of a seventh
// is seen. At least 1, so that paging moves on in a very low window too.
int TLogView::PageLines() const { return std::max(1, clientPixelHeight() / metrics().lineHeight); }

// ---- the text

UnicodeString TLogView::Text() const { return UnicodeString(WideStdString(text_.data(), text_.length())); }

void TLogView::SetText(const UnicodeString& text)
{
    text_.clear();
    text_.append(text.c_str(), static_cast<std::size_t>(text.Length()));
    textReplaced();
}

void TLogView::Clear()
{
    text_.clear();
    textReplaced();
}

void TLogView::Reserve(std::size_t units) { text_.reserve(units); }

// To be called after text_ has changed. The scroll position and widest_ are reset before
// updateScrollBars, which reads them and only ever raises widest_; without the reset the
// horizontal range of the old text would remain. The caret goes to 0 because its old position may
// lie beyond the new text. OnChange comes last, when the view is consistent.
void TLogView::textReplaced()
{
    topLine_ = 0;
    scrollX_ = 0;
    widest_ = 0;
    caret_.select(0, 0);
    updateScrollBars();
    placeCaret();
    if (handle_) {
        InvalidateRect(handle_, nullptr, FALSE);
        notifyLogViewValue(handle_);
    }
    if (OnChange) OnChange(this);
}

bool TLogView::Append(const WideChar* text, std::size_t length)
{
    if (length == 0) return true;
    // Taken before the append: the new text continues this line, so it is the first one that
    // changes.
    const std::size_t lastLine = text_.lineCount() - 1;
    // On failure nothing is repainted or reported. On success neither the caret nor the scroll
    // position moves, so a reader keeps the place while a log is still coming in.
    if (!text_.append(text, length)) return false;
    updateScrollBars();
    // Only what now shows is painted again: the lines in view stay where they were.
    if (handle_ && lastLine < topLine_ + static_cast<std::size_t>(PageLines()) + 1) {
        // The top of the first changed line, or 0 when that line lies above the view: with
        // topLine_ 100, lastLine 105 and lines of 16 pixels, painting starts at y = 80.
        const int y = static_cast<int>(std::max<long long>(0, static_cast<long long>(lastLine) - static_cast<long long>(topLine_))) *
                      metrics().lineHeight;
        RECT changed = {0, y, clientPixelWidth(), clientPixelHeight()};
        InvalidateRect(handle_, &changed, FALSE);
    }
    if (handle_) notifyLogViewValue(handle_);
    if (OnChange) OnChange(this);
    return true;
}

// ---- measuring

int TLogView::xOfColumn(std::size_t line, std::size_t column) const
{
    if (column == 0) return 0;
    const WideChar* text = text_.data() + text_.lineStart(line);
    FontDC dc(handle_, font_.Handle());
    // result stays -1 when no run holds the column, as at the line's end; then the right edge of
    // the last run is the answer.
    int result = -1, end = 0;
    walkLine(dc.get(), text, text_.lineLength(line), metrics().tabWidth, [&](const Run& run) {
        // A column equal to run.to belongs to the next run and is found there as its start,
        // without measuring. Otherwise only the part of this one run before the column is
        // measured.
        if (column < run.to) {
            result = run.x + (column <= run.from ? 0 : textWidth(dc.get(), text + run.from, column - run.from));
            return false;
        }
        end = run.x + run.width;
        return true;
    });
    return result >= 0 ? result : end;
}

std::size_t TLogView::columnAtX(std::size_t line, int x) const
{
    const std::size_t length = text_.lineLength(line);
    if (x <= 0 || length == 0) return 0;
    const WideChar* text = text_.data() + text_.lineStart(line);
    FontDC dc(handle_, font_.Handle());
    // Stands when x lies to the right of the whole line.
    std::size_t result = length;
    walkLine(dc.get(), text, length, metrics().tabWidth, [&](const Run& run) {
        if (x >= run.x + run.width) return true;
        const int within = x - run.x;
        if (run.tab) {
            // A tab is one character, so its nearer edge is taken: in one 40 pixels wide, 19 gives
            // the column before it and 20 the column after it.
            result = within * 2 < run.width ? run.from : run.to;
            return false;
        }
        // The boundary nearest to x: past every character whose middle lies left of it.
        const std::size_t count = run.to - run.from;
        // Filled with the distance from the run's start to the end of each character. With no
        // pointer for the fitting count, the maximum width of 0 is ignored and all characters are
        // measured.
        std::vector<int> ends(count);
        SIZE size = {};
        GetTextExtentExPointW(dc.get(), text + run.from, static_cast<int>(count), 0, nullptr, ends.data(), &size);
        std::size_t k = 0;
        // With ends 8, 16, 24 and within = 13: 13 >= 4 passes the first character, 13 >= 12 the
        // second, 13 >= 20 fails, so k = 2.
        for (int left = 0; k < count && within >= left + (ends[k] - left) / 2; left = ends[k], ++k) {
        }
        result = run.from + k;
        return false;
    });
    // The two halves of a pair are measured one by one, so the boundary found may lie between
    // them; it moves back to before the pair.
    if (result > 0 && result < length && isLowSurrogate(text[result]) && isHighSurrogate(text[result - 1])) --result;
    return result;
}

// `dc` must already have the view's font selected. Beyond measuredLineLength the walk is spared:
// 1,000,000 characters of 8 pixels count as 8,000,000, and the product is made in 64 bits before
// it is limited to widestLine.
int TLogView::lineWidth(HDC dc, std::size_t line) const
{
    const std::size_t length = text_.lineLength(line);
    if (length > measuredLineLength)
        return static_cast<int>(std::min<long long>(widestLine, static_cast<long long>(length) * metrics().charWidth));
    int width = 0;
    walkLine(dc, text_.data() + text_.lineStart(line), length, metrics().tabWidth, [&](const Run& run) {
        width = run.x + run.width;
        return true;
    });
    return width;
}

std::size_t TLogView::positionAt(int x, int y) const
{
    const int height = metrics().lineHeight;
    // Rounded away from zero above the client area: with lines of 16 pixels, y = -1 and -16 give
    // row -1, and -17 gives -2. Plain division would give row 0 for -1.
    const long long row = y >= 0 ? y / height : -((-y + height - 1) / height);
    const long long last = static_cast<long long>(text_.lineCount()) - 1;
    // A point above or below the text counts as one on its first or last line. The clamp needs a
    // buffer with at least one line.
    const auto line = static_cast<std::size_t>(std::clamp(static_cast<long long>(topLine_) + row, 0LL, last));
    return text_.lineStart(line) + columnAtX(line, x - metrics().margin + scrollX_);
}

// ---- painting and scrolling

void TLogView::paint(HDC target, const RECT& area)
{
    const int width = clientPixelWidth();
    const int height = metrics().lineHeight;
    if (width <= 0) return;
    // Each line is drawn in a bitmap of one line and then shown, so that nothing flickers.
    unique_memory_dc memoryDC(CreateCompatibleDC(target));
    unique_hbitmap bitmap(CreateCompatibleBitmap(target, width, height));
    if (!memoryDC || !bitmap) return;
    const HDC memory = memoryDC.get();
    // Put back before the context is deleted (declared after it, so gone first).
    unique_select_object selectBitmap(memory, bitmap.get());
    unique_select_object selectFont(memory, font_.Handle());
    // The selection is kept without the focus but not drawn.
    const bool showSelection = Focused() && caret_.hasSelection();
    int widest = widest_;
    // Painting starts at the line that holds the area's top, not at the area's top itself: for 40
    // and lines of 16 pixels that is the third line in view, drawn from y = 32.
    const std::size_t first = topLine_ + static_cast<std::size_t>(std::max(0L, area.top) / height);
    int y = static_cast<int>(first - topLine_) * height;
    for (std::size_t line = first; line < text_.lineCount() && y < area.bottom; ++line, y += height) {
        // Drawn at y = 0, since the bitmap holds one line. paintLine fills the whole row first, so
        // nothing of the line before is left in it.
        paintLine(memory, line, 0, width, showSelection);
        BitBlt(target, 0, y, width, height, memory, 0, 0, SRCCOPY);
        // The memory context has the font selected, as lineWidth needs.
        widest = std::max(widest, lineWidth(memory, line));
    }
    if (y < area.bottom) {
        RECT rest = {0, y, width, area.bottom};
        FillRect(target, &rest, colorBrush());
    }
    if (widest > widest_) {
        // A painted line is wider than the lines measured so far: the scroll bar learns it.
        widest_ = widest;
        updateScrollBars();
    }
}

void TLogView::paintLine(HDC dc, std::size_t line, int y, int width, bool showSelection)
{
    const int height = metrics().lineHeight;
    RECT row = {0, y, width, y + height};
    FillRect(dc, &row, colorBrush());
    const std::size_t start = text_.lineStart(line);
    const std::size_t length = text_.lineLength(line);
    const WideChar* text = text_.data() + start;
    // The selected columns of this line.
    std::size_t selFrom = 0, selTo = 0;
    // Positions in the text become columns of this line: for a line at 100 of length 20, a
    // selection from 110 to 130 gives 10 to 20. The line break itself is not highlighted. With
    // nothing selected here both stay 0.
    if (showSelection && SelEnd() > start && SelStart() <= start + length) {
        selFrom = std::max(SelStart(), start) - start;
        selTo = std::min(SelEnd(), start + length) - start;
    }
    const COLORREF normal =
        enabled_ ? ColorToRGB(font_.Color()) : GetSysColor(COLOR_GRAYTEXT);
    const COLORREF selected = GetSysColor(COLOR_HIGHLIGHTTEXT);
    SetBkMode(dc, TRANSPARENT);
    const int origin = metrics().margin - scrollX_;
    walkLine(dc, text, length, metrics().tabWidth, [&](const Run& run) {
        const int left = origin + run.x;
        // Runs to the right of the window end the walk; those to the left are only measured,
        // because the later ones need their widths.
        if (left >= width) return false;
        if (left + run.width <= 0) return true;
        // The selection limited to this run splits it in three: for a run 10 to 30 and a selection
        // 15 to 20 the parts are 10-15, 15-20 and 20-30. Without a selection a equals b, so at
        // most two parts remain, and part() skips empty ones.
        const std::size_t a = std::clamp(selFrom, run.from, run.to), b = std::clamp(selTo, run.from, run.to);
        int x = left;
        auto part = [&](std::size_t from, std::size_t to, bool inSelection) {
            if (from >= to) return;
            // The walk has already measured the whole run; only a part of a split run is measured
            // again.
            const int partWidth =
                run.tab || (from == run.from && to == run.to) ? run.width : textWidth(dc, text + from, to - from);
            if (inSelection) {
                RECT box = {x, y, x + partWidth, y + height};
                FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            if (!run.tab) {
                SetTextColor(dc, inSelection ? selected : normal);
                ExtTextOutW(dc, x, y, 0, nullptr, text + from, static_cast<UINT>(to - from), nullptr);
            }
            x += partWidth;
        };
        part(run.from, a, false);
        part(a, b, true);
        part(b, run.to, false);
        return true;
    });
}

void TLogView::updateScrollBars()
{
    const Metrics& m = metrics();
    // An estimate from the longest line's length, never below a width already found by painting or
    // by the caret. It comes before the test for a window because scrollTo needs widest_ without
    // one too.
    widest_ = std::max(widest_, static_cast<int>(std::min<long long>(
                                    widestLine, static_cast<long long>(text_.longestLength()) * m.charWidth)));
    if (!handle_) return;
    SCROLLINFO vertical = {};
    vertical.cbSize = sizeof vertical;
    // SIF_DISABLENOSCROLL greys a bar with nothing to scroll instead of hiding it, so the client
    // area keeps its size as the text grows.
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    // nMax is the last line's index, and Windows lets the thumb go to nMax - nPage + 1: with 100
    // lines and a page of 20 that is 99 - 20 + 1 = 80, the same limit as in scrollTo.
    vertical.nMax = static_cast<int>(std::min<std::size_t>(text_.lineCount() - 1, INT_MAX - 1));
    vertical.nPage = static_cast<UINT>(PageLines());
    vertical.nPos = static_cast<int>(std::min<std::size_t>(topLine_, INT_MAX));
    SetScrollInfo(handle_, SB_VERT, &vertical, TRUE);
    SCROLLINFO horizontal = vertical;
    horizontal.nMax = widest_ + 2 * m.margin;
    horizontal.nPage = static_cast<UINT>(clientPixelWidth());
    horizontal.nPos = scrollX_;
    SetScrollInfo(handle_, SB_HORZ, &horizontal, TRUE);
}

// Positions far out of range are welcome: they are clamped here, in 64 bits, before they are
// stored.
void TLogView::scrollTo(long long topLine, long long scrollX)
{
    const long long lines = static_cast<long long>(text_.lineCount());
    const long long page = PageLines();
    topLine = std::clamp(topLine, 0LL, std::max(0LL, lines - page));
    // The 1 matches the horizontal bar, whose last position is nMax - nPage + 1.
    const long long widest = static_cast<long long>(widest_) + 2 * metrics().margin + 1;
    scrollX = std::clamp(scrollX, 0LL, std::max(0LL, widest - clientPixelWidth()));
    if (static_cast<std::size_t>(topLine) == topLine_ && static_cast<int>(scrollX) == scrollX_) return;
    topLine_ = static_cast<std::size_t>(topLine);
    scrollX_ = static_cast<int>(scrollX);
    updateScrollBars();
    placeCaret();
    if (handle_) InvalidateRect(handle_, nullptr, FALSE);
}

void TLogView::ensureCaretVisible()
{
    const std::size_t caret = caret_.caret();
    const std::size_t line = text_.lineOf(caret);
    const auto page = static_cast<std::size_t>(PageLines());
    std::size_t top = topLine_;
    if (line < top) top = line;
    else if (line >= top + page) top = line - page + 1;
    const int x = xOfColumn(line, caret - text_.lineStart(line));
    const int visible = clientPixelWidth() - 2 * metrics().margin;
    int scrollX = scrollX_;
    // Sideways it moves further, so that typing or stepping on does not scroll at every character.
    // With 800 visible pixels, x = 1000 from scroll 0 gives 400, the caret at three quarters; x =
    // 300 from scroll 500 gives 100, the caret at one quarter.
    if (x < scrollX) scrollX = std::max(0, x - visible / 4);
    else if (x >= scrollX + visible) scrollX = x - visible * 3 / 4;
    // Must come before scrollTo, which would otherwise clamp to the old width and leave the caret
    // out of view.
    if (x > widest_) {
        widest_ = x;  // a line wider than its estimate
        updateScrollBars();
    }
    scrollTo(static_cast<long long>(top), scrollX);
}

void TLogView::placeCaret()
{
    if (!caretShown_ || !handle_) return;
    const std::size_t caret = caret_.caret();
    const std::size_t line = text_.lineOf(caret);
    const long long row = static_cast<long long>(line) - static_cast<long long>(topLine_);
    const int height = metrics().lineHeight;
    // For a line well out of view the column is not measured, which would mean walking the line up
    // to the caret.
    if (row < -1 || row > PageLines() + 1) {
        SetCaretPos(-height * 4, -height * 4);  // out of view
        return;
    }
    const int x = metrics().margin - scrollX_ + xOfColumn(line, caret - text_.lineStart(line));
    SetCaretPos(x, static_cast<int>(row) * height);
}

// ---- the caret and the selection

void TLogView::SetSelection(std::size_t anchor, std::size_t caret)
{
    // Unlike caretMoved, this does not scroll to the caret.
    caret_.select(anchor, caret);
    placeCaret();
    if (handle_) {
        InvalidateRect(handle_, nullptr, FALSE);
        notifyLogViewSelection(handle_);
    }
}

void TLogView::ShowFrom(std::size_t position)
{
    // Read before the move, which may end the selection: caretMoved must still repaint the place
    // where it was.
    const bool selectionWasShown = caret_.hasSelection();
    caret_.moveTo(position, false);
    // Puts the line at the top of the view, or as near to it as the end of the text allows.
    // caretMoved then scrolls sideways if the column needs it.
    scrollTo(static_cast<long long>(text_.lineOf(caret_.caret())), 0);
    caretMoved(selectionWasShown);
}

void TLogView::caretMoved(bool selectionWasShown)
{
    ensureCaretVisible();
    placeCaret();
    if (!handle_) return;
    // Without a selection before or after, only the system caret moves and no text has to be
    // painted again.
    if (selectionWasShown || caret_.hasSelection()) InvalidateRect(handle_, nullptr, FALSE);
    notifyLogViewSelection(handle_);
}

bool TLogView::CopyToClipboard()
{
    std::size_t from = SelStart(), to = SelEnd();
    // With nothing selected the whole text is copied.
    if (from == to) from = 0, to = text_.length();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (to - from + 1) * sizeof(WideChar));
    if (!memory) return false;
    // Frees the memory on every return until the clipboard owns it; it sees `memory` by reference,
    // so setting that to null below disarms it.
    scope_exit freeMemory([&memory] {
        if (memory) GlobalFree(memory);
    });
    auto* copy = static_cast<WideChar*>(GlobalLock(memory));
    if (!copy) return false;
    if (to > from) std::memcpy(copy, text_.data() + from, (to - from) * sizeof(WideChar));
    copy[to - from] = L'\0';
    GlobalUnlock(memory);
    // Opened only when the copy is ready, so that other programs are kept from the clipboard as
    // briefly as possible.
    if (!OpenClipboard(handle_)) return false;
    scope_exit closeClipboard([] { CloseClipboard(); });
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory)) return false;
    memory = nullptr;  // the clipboard's now
    return true;
}

// ---- keyboard and mouse

void TLogView::mouseWheel(int delta, bool horizontal)
{
    UINT perNotch = 3;
    SystemParametersInfoW(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
    // Fine wheels send parts of a notch, which add up: with WHEEL_DELTA 120, three turns of 50
    // make one notch and leave 30. Division rounds toward zero, so turning back works alike, with
    // a negative rest.
    wheelRest_ += delta;
    const int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ -= notches * WHEEL_DELTA;
    if (notches == 0) return;
    if (horizontal) {
        scrollTo(static_cast<long long>(topLine_),
                 scrollX_ + static_cast<long long>(notches) * perNotch * metrics().charWidth);
        return;
    }
    // WHEEL_PAGESCROLL is a marker for "a page per notch", not a number of lines.
    const long long lines = perNotch == WHEEL_PAGESCROLL ? PageLines() : static_cast<long long>(perNotch);
    // A positive delta, the wheel turned away from the user, goes up; a horizontal one goes right,
    // hence the different signs.
    scrollTo(static_cast<long long>(topLine_) - notches * lines, scrollX_);
}

void TLogView::scrollBarMessage(int bar, WORD code)
{
    const bool vertical = bar == SB_VERT;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // The thumb's position is asked for in full because the scroll message itself carries only 16
    // bits, too few for a log of more than 65535 lines.
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(handle_, bar, &info);
    long long position = vertical ? static_cast<long long>(topLine_) : scrollX_;
    const long long step = vertical ? 1 : metrics().charWidth;
    // A sideways page keeps one character's width of what was in view.
    const long long page = vertical ? PageLines() : std::max(1, clientPixelWidth() - metrics().charWidth);
    switch (code) {
    case SB_LINEUP: position -= step; break;
    case SB_LINEDOWN: position += step; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    // Any value past the end will do, since scrollTo clamps it.
    case SB_BOTTOM: position = LLONG_MAX / 4; break;
    default: return;
    }
    if (vertical) scrollTo(position, scrollX_);
    else scrollTo(static_cast<long long>(topLine_), position);
}
