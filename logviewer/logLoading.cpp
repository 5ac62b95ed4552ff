// Loading a log into the viewer's text, without a window (see logLoading.h).
#include "logviewer/logLoading.h"

#include "logviewer/logText.h"

#include <windows.h>

#include <algorithm>

std::size_t TLogLoading::largestPiece(long long fileBytes)
{
    return std::clamp<std::size_t>(static_cast<std::size_t>(fileBytes / 32), pieceBytes, 1 << 20);
}

TLogLoading::TLogLoading(TLogTextTarget& target) : target_(target) {}

TLogLoading::~TLogLoading() = default;

TLogLoading::Start TLogLoading::start(const UnicodeString& fileName, bool inPieces, std::function<void()> pieceReady)
{
    unique_hfile file(openLogForReading(fileName));
    if (!file) return Start::NotOpened;
    stop();
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size)) size.QuadPart = 0;
    if (size.QuadPart <= loadAtOnceBytes || !inPieces) {
        // Small: read and shown at once, as one text.
        WideStdString text;
        text.reserve(static_cast<std::size_t>(size.QuadPart) + 64);
        const bool read = readLogPieces(file.get(), pieceBytes, [&text](WideStdString&& piece) { text += piece; });
        target_.clear();
        const bool shown = target_.append(text.data(), text.size());
        return read && shown ? Start::Loaded : Start::Failed;
    }
    // Big: the target gets room for the whole text once (a UTF-16 unit per byte at most, and
    // a little for lone line breaks), then the pieces as they come.
    const auto bytes = static_cast<std::size_t>(size.QuadPart);
    target_.clear();
    target_.reserve(bytes + bytes / 16 + 4);
    fileName_ = fileName;
    loader_ = std::make_unique<TLogLoader>(std::move(file), pieceBytes, largestPiece(size.QuadPart),
                                           std::move(pieceReady));
    return Start::InPieces;
}

TLogLoading::Progress TLogLoading::feed(unsigned budgetMilliseconds)
{
    if (!loader_) return Progress{};
    const DWORD started = GetTickCount();
    // Read to the end before this turn: every piece is there to be taken.
    const bool readToTheEnd = loader_->finished();
    WideStdString piece;
    while (loader_->next(piece)) {
        if (!target_.append(piece.data(), piece.size())) {
            targetFull_ = true;  // no memory for more: what is shown stays, the rest is reported
            return end();
        }
        loader_->recycle(std::move(piece));
        if (GetTickCount() - started >= budgetMilliseconds) return Progress{};  // the rest at the next turn
    }
    if (readToTheEnd) return end();
    return Progress{};
}

TLogLoading::Progress TLogLoading::finish()
{
    if (!loader_) return Progress{};
    WideStdString piece;
    while (loader_->waitNext(piece)) {
        if (!target_.append(piece.data(), piece.size())) {
            targetFull_ = true;
            break;
        }
        loader_->recycle(std::move(piece));
    }
    return end();
}

TLogLoading::Progress TLogLoading::end()
{
    Progress progress;
    progress.ended = true;
    progress.complete = loader_->finished() && loader_->succeeded() && !targetFull_;
    loader_.reset();
    targetFull_ = false;
    std::vector<UnicodeString> blocks;
    blocks.swap(afterLoading_);
    for (const UnicodeString& block : blocks) progress.blockAt = appendBlock(block);
    return progress;
}

void TLogLoading::stop()
{
    loader_.reset();
    fileName_ = UnicodeString();
    targetFull_ = false;
    afterLoading_.clear();  // the text is replaced: what waited for it goes too
}

std::size_t TLogLoading::appendBlock(const UnicodeString& block)
{
    if (loader_) {
        afterLoading_.push_back(block);  // after the whole log
        return npos;
    }
    if (target_.lastLineOpen()) target_.append(L"\r\n", 2);
    const std::size_t at = target_.length();
    target_.append(block.c_str(), static_cast<std::size_t>(block.Length()));
    return at;
}
