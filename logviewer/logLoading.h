// Loading a log into the viewer's text, without a window: small logs at once, big ones read
// and converted on a worker thread and taken piece by piece when the window asks (at its
// timer's tick or when the worker says a piece is ready), so that input and painting come
// first. Blocks added meanwhile ("show errors") wait for the end of the log. Failures are
// results; the caller decides what to report.
#pragma once

#include "UString.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class TLogLoader;

// Where the loaded text goes: the viewer's text view, or a test's string.
class TLogTextTarget {
public:
    virtual ~TLogTextTarget() = default;
    virtual void clear() = 0;
    // Room for a text of `units` characters that comes in pieces.
    virtual void reserve(std::size_t units) = 0;
    // False, with nothing added, when there is no memory for it.
    virtual bool append(const WideChar* text, std::size_t length) = 0;
    // The text's last line has characters but no line break.
    virtual bool lastLineOpen() const = 0;
    // Characters held.
    virtual std::size_t length() const = 0;
};

class TLogLoading {
public:
    // A log of at most this size is loaded at once; a bigger one in pieces: a small first
    // one, so that the log's start is shown at once, then each twice as big, up to a 32nd of
    // the log but at most 1 MB. Each piece costs the window the time in which it takes the
    // piece, so their number stays small and each stays short.
    static constexpr long long loadAtOnceBytes = 256 * 1024;
    static constexpr std::size_t pieceBytes = 64 * 1024;
    static std::size_t largestPiece(long long fileBytes);

    enum class Start {
        NotOpened,  // the file cannot be opened: the target keeps what it held
        Loaded,     // read and shown at once, whole
        Failed,     // read at once, but a read or the target failed: what came is shown
        InPieces,   // the worker reads it: call feed() until it says the end
    };
    // What a turn of feed() or finish() came to.
    struct Progress {
        bool ended = false;     // the loading is over (the waiting blocks are in)
        bool complete = false;  // after the end: the whole log is in the target
        // Where the last block that waited for the end starts; npos for none.
        std::size_t blockAt = npos;
    };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit TLogLoading(TLogTextTarget& target);
    ~TLogLoading();
    TLogLoading(const TLogLoading&) = delete;
    TLogLoading& operator=(const TLogLoading&) = delete;

    // Replaces the target's text by the log. `inPieces` false loads any size at once (a
    // window not yet made cannot take pieces). `pieceReady` is called on the worker thread
    // after each piece (a window posts itself a message there).
    Start start(const UnicodeString& fileName, bool inPieces, std::function<void()> pieceReady = nullptr);
    // Takes the pieces that are ready for at most `budgetMilliseconds`, then returns so that
    // the window's other messages come first.
    Progress feed(unsigned budgetMilliseconds);
    // Takes the rest at once, waiting for the worker (for "save as ...").
    Progress finish();
    // Stops the loading and drops the blocks that wait (the text is emptied or replaced).
    void stop();
    // Adds lines after the text, on a line of their own; while the log still comes they
    // wait for its end. Where the block starts in the target, npos while it waits.
    std::size_t appendBlock(const UnicodeString& block);

    bool loading() const { return loader_ != nullptr; }
    // The file being loaded (for the report of a loading that did not complete).
    const UnicodeString& fileName() const { return fileName_; }

private:
    Progress end();
    TLogTextTarget& target_;
    std::unique_ptr<TLogLoader> loader_;
    UnicodeString fileName_;
    bool targetFull_ = false;  // the target found no memory for a piece
    std::vector<UnicodeString> afterLoading_;
};
