// A log file's bytes turned into the view's text, the worker that reads a big log, and the
// bytes of a saved log (see logText.h).
#include "logviewer/logText.h"

#include "logviewer/utf16.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Where a piece of UTF-8 may be cut: before a lead byte whose sequence the piece does not
// hold to its end.
std::size_t utf8Cut(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t back = 1; back <= 3 && back <= count; ++back) {
        const unsigned char b = bytes[count - back];
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        if (b >= 0xC0) {
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (length > back) return count - back;
        }
        break;
    }
    return count;
}

// Where a piece in the ANSI code page may be cut: not after the lead byte of a
// double-byte character.
std::size_t ansiCut(const unsigned char* bytes, std::size_t count)
{
    CPINFO info = {};
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2) return count;
    std::size_t i = 0;
    while (i < count) i += IsDBCSLeadByteEx(CP_ACP, bytes[i]) ? 2 : 1;
    return i > count ? count - 1 : count;
}

}  // namespace

std::size_t TLogTextDecoder::decode(const char* bytes, std::size_t count, WideStdString& out)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t used = 0;
    if (!started_) {
        if (count < 3) return 0;  // the mark is not known yet
        started_ = true;
        if (data[0] == 0xFF && data[1] == 0xFE) {
            encoding_ = TLogEncoding::Utf16;
            used = 2;
        } else if (data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            encoding_ = TLogEncoding::Utf8;
            used = 3;
        }
    }
    const unsigned char* from = data + used;
    std::size_t available = count - used;
    std::size_t whole = available;
    switch (encoding_) {
    case TLogEncoding::Utf8: whole = utf8Cut(from, available); break;
    case TLogEncoding::Ansi: whole = ansiCut(from, available); break;
    case TLogEncoding::Utf16:
        whole = available & ~std::size_t{1};
        // A pair of surrogates stays together.
        if (whole >= 2 && isHighSurrogate(static_cast<WideChar>(from[whole - 2] | (from[whole - 1] << 8)))) whole -= 2;
        break;
    }
    convert(reinterpret_cast<const char*>(from), whole, out);
    return used + whole;
}

void TLogTextDecoder::finish(const char* rest, std::size_t count, WideStdString& out)
{
    std::size_t used = 0;
    if (!started_) {
        // A file of fewer than three bytes: a UTF-16 mark may still be there.
        started_ = true;
        if (count >= 2 && static_cast<unsigned char>(rest[0]) == 0xFF && static_cast<unsigned char>(rest[1]) == 0xFE) {
            encoding_ = TLogEncoding::Utf16;
            used = 2;
        }
    }
    std::size_t left = count - used;
    if (encoding_ == TLogEncoding::Utf16) {
        convert(rest + used, left & ~std::size_t{1}, out);
        if (left & 1) normalise(&logPlaceholder, 1, out);  // half a character
    } else {
        convert(rest + used, left, out);  // an incomplete sequence becomes a placeholder
    }
    if (lineOpen_) out.append(L"\r\n");
    lineOpen_ = false;
}

void TLogTextDecoder::convert(const char* bytes, std::size_t count, WideStdString& out)
{
    if (count == 0) return;
    if (encoding_ == TLogEncoding::Utf16) {
        scratch_.resize(count / 2);
        std::memcpy(&scratch_[0], bytes, count & ~std::size_t{1});
    } else {
        // Without MB_ERR_INVALID_CHARS every byte that is no character becomes U+FFFD.
        const UINT codePage = encoding_ == TLogEncoding::Utf8 ? CP_UTF8 : CP_ACP;
        scratch_.resize(count);  // never more UTF-16 units than bytes
        const int made = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), &scratch_[0],
                                             static_cast<int>(scratch_.size()));
        scratch_.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    }
    normalise(scratch_.data(), scratch_.size(), out);
}

void TLogTextDecoder::normalise(const WideChar* text, std::size_t count, WideStdString& out)
{
    // Runs of ordinary characters are appended whole; only breaks and placeholders one by one.
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        if (end > run) out.append(text + run, end - run);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const WideChar c = text[i];
        if (c == L'\n' && afterCR_) {  // the LF of a CR LF
            flush(i);
            run = i + 1;
            afterCR_ = false;
            continue;
        }
        afterCR_ = false;
        if (c == L'\r' || c == L'\n') {
            flush(i);
            out.append(L"\r\n");
            run = i + 1;
            afterCR_ = c == L'\r';
            lineOpen_ = false;
            continue;
        }
        lineOpen_ = true;
        bool shown = c != 0;
        if (isHighSurrogate(c)) {
            if (i + 1 < count && isLowSurrogate(text[i + 1])) {
                ++i;  // a whole pair
                continue;
            }
            shown = false;
        } else if (isLowSurrogate(c)) {
            shown = false;
        }
        if (!shown) {
            flush(i);
            out.push_back(logPlaceholder);
            run = i + 1;
        }
    }
    flush(count);
}

HANDLE openLogForReading(const UnicodeString& fileName)
{
    return CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool readLogPieces(HANDLE file, std::size_t pieceBytes, const std::function<void(WideStdString&&)>& sink,
                   const std::atomic<bool>* cancel, std::size_t largestPieceBytes,
                   const std::function<WideStdString()>& spare)
{
    TLogTextDecoder decoder;
    largestPieceBytes = std::max(largestPieceBytes, pieceBytes);
    std::vector<char> buffer(pieceBytes + 4);
    std::size_t kept = 0;  // bytes of a cut character at the buffer's start
    for (bool first = true;; first = false) {
        if (cancel && cancel->load()) return false;
        if (!first && pieceBytes < largestPieceBytes) {
            pieceBytes = std::min(pieceBytes * 2, largestPieceBytes);
            buffer.resize(pieceBytes + 4);
        }
        DWORD got = 0;
        if (!ReadFile(file, buffer.data() + kept, static_cast<DWORD>(pieceBytes), &got, nullptr)) return false;
        WideStdString piece = spare ? spare() : WideStdString();
        piece.clear();
        if (got == 0) {
            decoder.finish(buffer.data(), kept, piece);
            if (!piece.empty()) sink(std::move(piece));
            return true;
        }
        // Never more UTF-16 units than bytes, but for a line ended by a lone CR or LF, which
        // gains a character: a little room for those, so that the piece is made in place.
        piece.reserve(kept + got + (kept + got) / 16 + 4);
        const std::size_t have = kept + got;
        const std::size_t used = decoder.decode(buffer.data(), have, piece);
        kept = have - used;
        std::memmove(buffer.data(), buffer.data() + used, kept);
        if (!piece.empty()) sink(std::move(piece));
    }
}

// ---------------------------------------------------------------- TLogLoader

TLogLoader::TLogLoader(unique_hfile file, std::size_t pieceBytes, std::size_t largestPieceBytes,
                       std::function<void()> pieceReady)
    : file_(std::move(file)), pieceReady_(std::move(pieceReady))
{
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file_.get(), &size) && size.QuadPart > 0) fileSize_ = static_cast<unsigned long long>(size.QuadPart);
    worker_ = std::thread([this, pieceBytes, largestPieceBytes] { run(pieceBytes, largestPieceBytes); });
}

TLogLoader::~TLogLoader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancel_ = true;
    }
    taken_.notify_all();
    if (worker_.joinable()) worker_.join();
    // The file closes with file_, after the worker has stopped reading it.
}

void TLogLoader::run(std::size_t pieceBytes, std::size_t largestPieceBytes)
{
    bool ok = false;
    try {
        ok = readLogPieces(
            file_.get(), pieceBytes,
            [this](WideStdString&& piece) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    taken_.wait(lock, [this] { return pieces_.size() < 2 || cancel_.load(); });
                    pieces_.push_back(std::move(piece));
                    ready_.notify_all();
                }
                if (pieceReady_) pieceReady_();
            },
            &cancel_, largestPieceBytes, [this] {
                std::lock_guard<std::mutex> lock(mutex_);
                WideStdString piece;
                if (!spares_.empty()) {
                    piece = std::move(spares_.front());
                    spares_.pop_front();
                }
                return piece;
            });
    } catch (...) {
        ok = false;  // out of memory: what was read stays, the rest is reported as unread
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        succeeded_ = ok;
        ready_.notify_all();
    }
    if (pieceReady_) pieceReady_();
}

bool TLogLoader::next(WideStdString& piece)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
    taken_.notify_all();
    return true;
}

void TLogLoader::recycle(WideStdString&& piece)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.empty()) spares_.push_back(std::move(piece));  // one keeps the worker supplied
}

bool TLogLoader::finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

bool TLogLoader::succeeded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return succeeded_;
}

bool TLogLoader::waitNext(WideStdString& piece)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !pieces_.empty() || finished_; });
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
    taken_.notify_all();
    return true;
}

// ---------------------------------------------------------------- saving

std::string savedLogBytes(const WideChar* text, std::size_t length)
{
    std::string bytes;
    if (length == 0) return bytes;
    const bool endLine = text[length - 1] != L'\n' && text[length - 1] != L'\r';
    // The conversion counts in int: a text of any length goes in steps, a pair of surrogates
    // never cut.
    constexpr std::size_t step = 1 << 26;
    auto inSteps = [&](auto&& convert) {
        for (std::size_t at = 0; at < length;) {
            std::size_t count = std::min(step, length - at);
            if (at + count < length && isHighSurrogate(text[at + count - 1])) --count;
            if (!convert(text + at, static_cast<int>(count))) return false;
            at += count;
        }
        return true;
    };
    std::size_t total = 0;
    const bool ansi = inSteps([&](const WideChar* from, int count) {
        BOOL lost = FALSE;
        const int made = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, count, nullptr, 0, nullptr, &lost);
        total += static_cast<std::size_t>(std::max(made, 0));
        return made > 0 && !lost;
    });
    if (ansi) {
        bytes.resize(total);
        std::size_t at = 0;
        const bool made = inSteps([&](const WideChar* from, int count) {
            BOOL lost = FALSE;
            const int got = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, count, &bytes[at],
                                                static_cast<int>(std::min<std::size_t>(total - at, INT_MAX)), nullptr, &lost);
            at += static_cast<std::size_t>(std::max(got, 0));
            return got > 0 && !lost;
        });
        if (made && at == total) {
            if (endLine) bytes += "\r\n";
            return bytes;
        }
    }
    bytes.assign("\xFF\xFE");
    bytes.resize(2 + length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[2 + 2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[3 + 2 * i] = static_cast<char>((text[i] >> 8) & 0xFF);
    }
    if (endLine) bytes.append("\r\0\n\0", 4);
    return bytes;
}
