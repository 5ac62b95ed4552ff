// The log view's caret and selection over its text, without a window: moves by character,
// word, line, page and to the line's or the text's ends, with or without Shift, and the
// edit control's line queries. Text widths (for up and down, which keep the caret's x) come
// through TLineMeasure. Nothing here fails: every position is clamped to the text.
#pragma once

#include "logviewer/lineBuffer.h"

#include <cstddef>
#include <utility>

// Widths of a line's text in pixels, as the view draws it.
class TLineMeasure {
public:
    virtual ~TLineMeasure() = default;
    // Pixels from a line's start to `column`.
    virtual int xOfColumn(std::size_t line, std::size_t column) const = 0;
    // The column nearest to `x` pixels from the line's start.
    virtual std::size_t columnAtX(std::size_t line, int x) const = 0;
};

class TLogCaret {
public:
    TLogCaret(const TLineBuffer& text, const TLineMeasure& measure) : text_(text), measure_(measure) {}

    // Positions in the text (UTF-16 units); the caret is at the selection's moving end.
    std::size_t anchor() const { return anchor_; }
    std::size_t caret() const { return caret_; }
    std::size_t selStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    std::size_t selEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool hasSelection() const { return anchor_ != caret_; }

    // Both ends, each clamped to the text.
    void select(std::size_t anchor, std::size_t caret);
    // Moves the caret; `extend` keeps the anchor (a selection from there). `keepGoalX` keeps
    // the x that up and down return to.
    void moveTo(std::size_t position, bool extend, bool keepGoalX = false);

    // A key of the keyboard (VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME,
    // VK_END) with its modifiers: Shift extends the selection, Control moves by word (left,
    // right) or to the text's ends (Home, End). `pageLines` is how many lines a page key
    // moves. False for any other key, and nothing moves.
    bool key(unsigned virtualKey, bool shift, bool control, long long pageLines);

    // One step from `position`: a character (a surrogate pair is one; a line break is one),
    // a word (what lies between blanks; a line's end is a stop of its own), or `lines` lines
    // up or down at the caret's goal x.
    std::size_t charLeft(std::size_t position) const;
    std::size_t charRight(std::size_t position) const;
    std::size_t wordLeft(std::size_t position) const;
    std::size_t wordRight(std::size_t position) const;
    std::size_t lineMove(std::size_t position, long long lines);
    // The word that holds `position` (a double click's), from its start to its end.
    std::pair<std::size_t, std::size_t> wordAt(std::size_t position) const;

    // The edit control's line queries. A negative line (EM_LINEINDEX) or position
    // (EM_LINEFROMCHAR, EM_LINELENGTH) means the caret's line; a line past the last gives -1.
    long long lineIndex(long long line) const;
    std::size_t lineFromChar(long long position) const;
    std::size_t lineLength(long long position) const;

private:
    const TLineBuffer& text_;
    const TLineMeasure& measure_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    int goalX_ = -1;  // the caret's x that up and down keep, -1 for none
};
