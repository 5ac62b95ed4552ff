// The log viewer's text view: a read-only window that holds a text of any size once and
// paints only the lines in view, with both scroll bars, selection by keyboard and mouse, and
// copying. Its lines read like a memo's; WM_GETTEXT and the edit control's selection and
// line messages are answered, so that tests can read it, and WM_GETOBJECT gives
// accessibility clients read-only text (logViewAccessible.h). The caret and the selection
// are a TLogCaret; the view measures, paints and scrolls.
#pragma once

#include "Controls.h"
#include "logviewer/lineBuffer.h"
#include "logviewer/logCaret.h"

class TLogView;

// The view's lines as a string list: a line break at the end of the text adds no empty line.
// Changing a line other than by Add rebuilds the text.
class TLogViewLines : public TStrings {
public:
    explicit TLogViewLines(TLogView& view) : view_(view) {}
    int Count() const override;
    UnicodeString Get(int index) const override;
    void Put(int index, const UnicodeString& text) override;
    void Insert(int index, const UnicodeString& text) override;
    // On a line of its own after the text.
    int Add(const UnicodeString& text) override;
    void Delete(int index) override;
    void Clear() override;
    void SetText(const UnicodeString& text) override;

private:
    void rebuild(const TStringList& lines);
    TLogView& view_;
};

class TLogView : public TWinControl, private TLineMeasure {
public:
    explicit TLogView(TComponent* owner);
    ~TLogView() override;

    TStrings* Lines() { return &lines_; }
    // The whole text, as WM_GETTEXT gives it.
    UnicodeString Text() const override;
    // Replaces the text; the view shows its start, nothing selected.
    void SetText(const UnicodeString& text) override;
    void Clear();
    // Room for a text of `units` characters that comes in pieces (see TLineBuffer::reserve).
    void Reserve(std::size_t units);
    // Adds text at the end; the lines in view, the caret and the selection stay where they
    // were. False, with nothing added, when there is no memory for it.
    bool Append(const WideChar* text, std::size_t length);
    bool Append(const UnicodeString& text) { return Append(text.c_str(), static_cast<std::size_t>(text.Length())); }
    // The last line has text but no line break.
    bool LastLineOpen() const { return !text_.empty() && !text_.endsWithLineBreak(); }
    const TLineBuffer& Buffer() const { return text_; }

    // The selection as positions in the text (UTF-16 units); the caret is at its moving end.
    std::size_t SelStart() const { return caret_.selStart(); }
    std::size_t SelEnd() const { return caret_.selEnd(); }
    std::size_t Caret() const { return caret_.caret(); }
    void SetSelection(std::size_t anchor, std::size_t caret);
    // The caret at `position`, nothing selected, and its line at the top of the view as far
    // as the view scrolls (the start of a block that was just added).
    void ShowFrom(std::size_t position);
    void SelectAll() { SetSelection(0, text_.length()); }
    // Copies the selection, or the whole text when nothing is selected. False when the
    // clipboard or the memory for it cannot be had.
    bool CopyToClipboard();
    // The first line in view and how far the view is scrolled to the right, in pixels.
    std::size_t TopLine() const { return topLine_; }
    int ScrollX() const { return scrollX_; }
    // Whole lines that fit the view.
    int PageLines() const;

    // Raised when the text changes.
    TNotifyEvent OnChange;

protected:
    void createParams(CreateParams& params) const override;
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void fontChanged() override;
    void textChanged() override {}
    void afterCreate() override;

private:
    struct Metrics {
        int lineHeight = 16;
        int charWidth = 7;
        int tabWidth = 56;
        int margin = 2;
    };
    const Metrics& metrics() const;
    int clientPixelWidth() const;
    int clientPixelHeight() const;
    // Pixels from a line's start to `column`, and the column nearest to `x` pixels.
    int xOfColumn(std::size_t line, std::size_t column) const override;
    std::size_t columnAtX(std::size_t line, int x) const override;
    // The line's width where it is cheap to measure (otherwise an estimate from its length).
    int lineWidth(HDC dc, std::size_t line) const;
    // The position under a point of the client area; lines above or below the view count.
    std::size_t positionAt(int x, int y) const;

    void paint(HDC dc, const RECT& area);
    void paintLine(HDC dc, std::size_t line, int y, int width, bool showSelection);
    void updateScrollBars();
    void scrollTo(long long topLine, long long scrollX);
    void ensureCaretVisible();
    void placeCaret();
    void textReplaced();

    // After the caret moved: in view, placed, the selection painted, clients told.
    void caretMoved(bool selectionWasShown);
    bool keyDown(WPARAM key);
    void mouseWheel(int delta, bool horizontal);
    void scrollBarMessage(int bar, WORD code);
    void dragTo(int x, int y);
    // The message handlers of wndProc by kind; each returns false for a message it leaves
    // to the next one (and in the end to the base class).
    bool textMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool windowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool inputMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result);
    bool mouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool editMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    TLineBuffer text_;
    TLogViewLines lines_;
    mutable Metrics metrics_;
    mutable bool metricsValid_ = false;
    std::size_t topLine_ = 0;
    int scrollX_ = 0;
    int widest_ = 0;  // the widest line seen or estimated, in pixels
    TLogCaret caret_;
    int wheelRest_ = 0;
    bool dragging_ = false;
    bool caretShown_ = false;
};
