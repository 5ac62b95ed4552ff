#include "logviewer/lineBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// Address space is taken in one piece of twice what is asked for (64-bit programs have
// plenty), so that a text that grows a little past its estimate, or gets lines added later,
// is not moved; memory is committed in steps as the text fills it.
constexpr std::size_t smallestReserve = 1 << 20;   // units
constexpr std::size_t commitStep = 64 * 1024;      // units
constexpr std::size_t unitsPerPage = 2048;         // 4 KB pages

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

}  // namespace

TLineBuffer::TLineBuffer() { starts_.push_back(0); }

TLineBuffer::~TLineBuffer() { releaseMemory(); }

void TLineBuffer::releaseMemory()
{
    if (text_) VirtualFree(text_, 0, MEM_RELEASE);
    text_ = nullptr;
    committed_ = reserved_ = 0;
}

void TLineBuffer::clear()
{
    releaseMemory();
    length_ = 0;
    longestClosed_ = 0;
    std::vector<std::uint32_t>().swap(starts_);
    starts_.push_back(0);
}

bool TLineBuffer::reserve(std::size_t units)
{
    units = std::min(units, maxLength);
    if (units <= reserved_) return true;
    const std::size_t wanted = roundUp(std::max({units * 2, smallestReserve, length_ + 1}), unitsPerPage);
    auto* moved = static_cast<WideChar*>(VirtualAlloc(nullptr, wanted * sizeof(WideChar), MEM_RESERVE, PAGE_READWRITE));
    if (!moved) return false;
    const std::size_t keep = roundUp(length_, unitsPerPage);
    if (keep > 0) {
        if (!VirtualAlloc(moved, keep * sizeof(WideChar), MEM_COMMIT, PAGE_READWRITE)) {
            VirtualFree(moved, 0, MEM_RELEASE);
            return false;
        }
        std::memcpy(moved, text_, length_ * sizeof(WideChar));
    }
    releaseMemory();
    text_ = moved;
    committed_ = keep;
    reserved_ = wanted;
    return true;
}

bool TLineBuffer::ensureRoom(std::size_t units)
{
    if (units <= committed_) return true;
    if (units > reserved_ && !reserve(units)) return false;
    const std::size_t target =
        std::min(reserved_, roundUp(std::max(units, committed_ + std::max(commitStep, committed_ / 8)), unitsPerPage));
    if (!VirtualAlloc(text_ + committed_, (target - committed_) * sizeof(WideChar), MEM_COMMIT, PAGE_READWRITE))
        return false;
    committed_ = target;
    return true;
}

bool TLineBuffer::append(const WideChar* text, std::size_t length)
{
    if (length == 0) return true;
    if (length > maxLength - length_ || !ensureRoom(length_ + length)) return false;
    const std::size_t oldLength = length_;
    try {
        // The line starts first: should their list find no memory, the text is as it was.
        std::vector<std::uint32_t> added;
        bool lfAfterCR = oldLength > 0 && text_[oldLength - 1] == L'\r' && text[0] == L'\n';
        std::size_t lineBegin = lfAfterCR ? oldLength + 1 : starts_.back();
        std::size_t longest = longestClosed_;
        for (std::size_t i = lfAfterCR ? 1 : 0; i < length; ++i) {
            const WideChar c = text[i];
            if (c != L'\r' && c != L'\n') continue;
            longest = std::max(longest, oldLength + i - lineBegin);
            if (c == L'\r' && i + 1 < length && text[i + 1] == L'\n') ++i;
            lineBegin = oldLength + i + 1;
            added.push_back(static_cast<std::uint32_t>(lineBegin));
        }
        // Grown by half at least, so that many small appends (a line at a time) stay cheap.
        if (starts_.capacity() < starts_.size() + added.size())
            starts_.reserve(std::max(starts_.size() + added.size(), starts_.capacity() + starts_.capacity() / 2));
        // The LF of a CR LF cut between two pieces: the line after it starts one later.
        if (lfAfterCR) starts_.back() = static_cast<std::uint32_t>(oldLength + 1);
        starts_.insert(starts_.end(), added.begin(), added.end());
        longestClosed_ = longest;
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(text_ + oldLength, text, length * sizeof(WideChar));
    length_ += length;
    return true;
}

std::size_t TLineBuffer::lineLength(std::size_t line) const
{
    if (line + 1 >= starts_.size()) return length_ - starts_.back();
    const std::size_t next = starts_[line + 1];
    const bool crlf = next >= starts_[line] + 2 && text_[next - 1] == L'\n' && text_[next - 2] == L'\r';
    return next - starts_[line] - (crlf ? 2 : 1);
}

std::size_t TLineBuffer::lineOf(std::size_t position) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

std::size_t TLineBuffer::longestLength() const { return std::max(longestClosed_, length_ - starts_.back()); }
