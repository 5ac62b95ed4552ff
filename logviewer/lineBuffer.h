// The text of the log view, held once: one UTF-16 buffer that grows in place, and where each
// line starts, so that any line is found at once however long the text is.
#pragma once

#include "UString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TLineBuffer {
public:
    // The most UTF-16 units the buffer holds: line starts are kept in 32 bits (4 bytes a line
    // rather than 8 keeps the index small beside the text).
    static constexpr std::size_t maxLength = 0xFFFFFFF0u;

    TLineBuffer();
    ~TLineBuffer();
    TLineBuffer(const TLineBuffer&) = delete;
    TLineBuffer& operator=(const TLineBuffer&) = delete;

    // Empties the buffer and gives its memory back.
    void clear();
    // Room for `units` characters in all, so that appending up to there moves nothing. Only
    // address space is taken; memory as the text fills it. False when there is none.
    bool reserve(std::size_t units);
    // Adds text at the end. False, with nothing added, when there is no memory for it or the
    // text would pass maxLength.
    bool append(const WideChar* text, std::size_t length);

    const WideChar* data() const { return text_; }
    std::size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }

    // Lines as an edit control counts them: every CR LF, lone CR or lone LF ends one, and what
    // follows the last break is one more (empty when the text ends with a break). An empty
    // text is one empty line.
    std::size_t lineCount() const { return starts_.size(); }
    std::size_t lineStart(std::size_t line) const { return starts_[line]; }
    // Without its line break.
    std::size_t lineLength(std::size_t line) const;
    std::size_t lineEnd(std::size_t line) const { return lineStart(line) + lineLength(line); }
    // The line that holds `position`; a position inside a line break belongs to the line it ends.
    std::size_t lineOf(std::size_t position) const;
    // The number of characters of the longest line.
    std::size_t longestLength() const;
    bool endsWithLineBreak() const { return length_ > 0 && (text_[length_ - 1] == L'\n' || text_[length_ - 1] == L'\r'); }

private:
    bool ensureRoom(std::size_t units);
    void releaseMemory();
    WideChar* text_ = nullptr;
    std::size_t length_ = 0;
    std::size_t committed_ = 0;  // units of memory that can be written
    std::size_t reserved_ = 0;   // units of address space held
    std::vector<std::uint32_t> starts_;
    std::size_t longestClosed_ = 0;  // the longest line that has its line break
};
