// The log view's caret and selection over its text (see logCaret.h).
#include "logviewer/logCaret.h"

#include "logviewer/utf16.h"

#include <windows.h>

#include <algorithm>

namespace {

bool isBlank(WideChar c) { return c == L' ' || c == L'\t'; }

}  // namespace

void TLogCaret::select(std::size_t anchor, std::size_t caret)
{
    anchor_ = std::min(anchor, text_.length());
    caret_ = std::min(caret, text_.length());
    goalX_ = -1;
}

void TLogCaret::moveTo(std::size_t position, bool extend, bool keepGoalX)
{
    if (!keepGoalX) goalX_ = -1;
    caret_ = std::min(position, text_.length());
    if (!extend) anchor_ = caret_;
}

bool TLogCaret::key(unsigned virtualKey, bool shift, bool control, long long pageLines)
{
    // Without Shift, left and right first end a selection at its side.
    const bool collapse = !shift && !control && hasSelection();
    const std::size_t lineOfCaret = text_.lineOf(caret_);
    switch (virtualKey) {
    case VK_LEFT: moveTo(collapse ? selStart() : control ? wordLeft(caret_) : charLeft(caret_), shift); return true;
    case VK_RIGHT: moveTo(collapse ? selEnd() : control ? wordRight(caret_) : charRight(caret_), shift); return true;
    case VK_UP: moveTo(lineMove(caret_, -1), shift, true); return true;
    case VK_DOWN: moveTo(lineMove(caret_, 1), shift, true); return true;
    case VK_PRIOR: moveTo(lineMove(caret_, -std::max(1LL, pageLines)), shift, true); return true;
    case VK_NEXT: moveTo(lineMove(caret_, std::max(1LL, pageLines)), shift, true); return true;
    case VK_HOME: moveTo(control ? 0 : text_.lineStart(lineOfCaret), shift); return true;
    case VK_END: moveTo(control ? text_.length() : text_.lineEnd(lineOfCaret), shift); return true;
    default: return false;
    }
}

std::size_t TLogCaret::charLeft(std::size_t position) const
{
    if (position == 0) return 0;
    const std::size_t line = text_.lineOf(position);
    if (position == text_.lineStart(line)) return text_.lineEnd(line - 1);
    const WideChar* text = text_.data();
    --position;
    if (position > 0 && isLowSurrogate(text[position]) && isHighSurrogate(text[position - 1])) --position;
    return position;
}

std::size_t TLogCaret::charRight(std::size_t position) const
{
    const std::size_t line = text_.lineOf(position);
    if (position >= text_.lineEnd(line)) return line + 1 < text_.lineCount() ? text_.lineStart(line + 1) : position;
    const WideChar* text = text_.data();
    ++position;
    if (position < text_.lineEnd(line) && isLowSurrogate(text[position]) && isHighSurrogate(text[position - 1]))
        ++position;
    return position;
}

std::size_t TLogCaret::wordLeft(std::size_t position) const
{
    const std::size_t start = text_.lineStart(text_.lineOf(position));
    if (position == start) return charLeft(position);
    const WideChar* text = text_.data();
    while (position > start && isBlank(text[position - 1])) --position;
    while (position > start && !isBlank(text[position - 1])) --position;
    return position;
}

std::size_t TLogCaret::wordRight(std::size_t position) const
{
    const std::size_t end = text_.lineEnd(text_.lineOf(position));
    if (position >= end) return charRight(position);
    const WideChar* text = text_.data();
    while (position < end && !isBlank(text[position])) ++position;
    // The word's blanks belong to it: the next stop is the next word's start.
    while (position < end && isBlank(text[position])) ++position;
    return position;
}

std::size_t TLogCaret::lineMove(std::size_t position, long long lines)
{
    const std::size_t line = text_.lineOf(position);
    if (goalX_ < 0) goalX_ = measure_.xOfColumn(line, position - text_.lineStart(line));
    const long long last = static_cast<long long>(text_.lineCount()) - 1;
    const auto target = static_cast<std::size_t>(std::clamp(static_cast<long long>(line) + lines, 0LL, last));
    return text_.lineStart(target) + std::min(measure_.columnAtX(target, goalX_), text_.lineLength(target));
}

std::pair<std::size_t, std::size_t> TLogCaret::wordAt(std::size_t position) const
{
    position = std::min(position, text_.length());
    const std::size_t line = text_.lineOf(position);
    const WideChar* text = text_.data();
    std::size_t from = position, to = position;
    while (from > text_.lineStart(line) && !isBlank(text[from - 1])) --from;
    while (to < text_.lineEnd(line) && !isBlank(text[to])) ++to;
    return {from, to};
}

long long TLogCaret::lineIndex(long long line) const
{
    const std::size_t which = line < 0 ? text_.lineOf(caret_) : static_cast<std::size_t>(line);
    return which < text_.lineCount() ? static_cast<long long>(text_.lineStart(which)) : -1;
}

std::size_t TLogCaret::lineFromChar(long long position) const
{
    return text_.lineOf(position < 0 ? caret_ : std::min<std::size_t>(static_cast<std::size_t>(position), text_.length()));
}

std::size_t TLogCaret::lineLength(long long position) const { return text_.lineLength(lineFromChar(position)); }
