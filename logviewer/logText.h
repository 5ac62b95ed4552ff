// A log file's bytes turned into the text the log viewer's view shows, in one pass over the
// file in pieces: the encoding by its mark, every line ended by CR LF, and characters that
// would hide text or are no characters replaced by a visible placeholder; and the bytes of a
// saved log. Failures are results (false, an invalid handle); nothing here shows a box.
#pragma once

#include "UString.h"
#include "WinHandle.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Shown instead of a character that cannot be shown as it is: a NUL (which would end the
// text there for every reader of WM_GETTEXT and hide everything after it), half of a
// surrogate pair, and a byte sequence that is no character of the file's encoding.
constexpr WideChar logPlaceholder = 0xFFFD;

// The encoding of a log file by its first bytes: a UTF-8 or UTF-16LE byte-order mark, and
// otherwise the ANSI code page (as text files without a mark are read everywhere here).
enum class TLogEncoding { Ansi, Utf8, Utf16 };

// Turns the bytes of one file, given in pieces of any size, into the view's text. Lines end
// in CR LF whatever ended them in the file (CR LF, CR or LF), and the last line is ended
// too, as the lines of the file would be. Each piece is converted and appended in one
// step; a character cut by a piece's end waits for the next piece.
class TLogTextDecoder {
public:
    // Appends the text of `count` more bytes to `out`. Returns how many of the bytes were
    // used: the rest (at most three bytes of a character cut short) must lead the next piece.
    std::size_t decode(const char* bytes, std::size_t count, WideStdString& out);
    // After the last piece: what is left is converted with placeholders, and the last line
    // is ended.
    void finish(const char* rest, std::size_t count, WideStdString& out);
    TLogEncoding encoding() const { return encoding_; }

private:
    void convert(const char* bytes, std::size_t count, WideStdString& out);
    void normalise(const WideChar* text, std::size_t count, WideStdString& out);
    bool started_ = false;
    TLogEncoding encoding_ = TLogEncoding::Ansi;
    bool afterCR_ = false;    // the last character was a CR (its LF, if it comes, is dropped)
    bool lineOpen_ = false;   // text since the last line break
    WideStdString scratch_;  // one piece before its line breaks are made CR LF
};

// Reads the open file from its start to its end in one pass and hands the text on in pieces
// (lines may run on into the next piece): the first of `pieceBytes` bytes of the file, each
// further one twice as many as the one before, up to `largestPieceBytes`. `spare`, when
// given, gives a string whose memory a piece may use (touching new memory costs more than
// the conversion). False when a read fails or `cancel` becomes true.
bool readLogPieces(HANDLE file, std::size_t pieceBytes, const std::function<void(WideStdString&& piece)>& sink,
                   const std::atomic<bool>* cancel = nullptr, std::size_t largestPieceBytes = 0,
                   const std::function<WideStdString()>& spare = nullptr);

// Opens a log for reading while others may write, rename or delete it (the log's own
// program appends to it at any time). INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE openLogForReading(const UnicodeString& fileName);

// Reads a file on a worker thread into pieces that the window thread takes as they come.
// The worker keeps at most two pieces ahead of the taker, so that the text is not held
// twice, once in pieces and once in the view. It touches no window; destroying the loader
// stops and waits for it.
class TLogLoader {
public:
    // Takes the open file over. The pieces as readLogPieces makes them. `pieceReady`, when
    // given, is called on the worker thread after each piece and at the end (a window thread
    // that takes the pieces can be woken by a posted message rather than wait for a timer).
    TLogLoader(unique_hfile file, std::size_t pieceBytes, std::size_t largestPieceBytes,
               std::function<void()> pieceReady = nullptr);
    ~TLogLoader();
    TLogLoader(const TLogLoader&) = delete;
    TLogLoader& operator=(const TLogLoader&) = delete;

    // The next piece, if one is ready.
    bool next(WideStdString& piece);
    // A piece that has been used: its memory serves a later piece.
    void recycle(WideStdString&& piece);
    // True once every piece has been read (they may not all have been taken yet).
    bool finished() const;
    // After finished(): whether the whole file could be read.
    bool succeeded() const;
    // The next piece, waiting for the worker to read it; false once every piece is taken.
    bool waitNext(WideStdString& piece);
    // The file's size when the reading began.
    unsigned long long fileSize() const { return fileSize_; }

private:
    void run(std::size_t pieceBytes, std::size_t largestPieceBytes);
    unique_hfile file_;
    std::function<void()> pieceReady_;
    unsigned long long fileSize_ = 0;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    std::condition_variable taken_;  // a piece was taken, or the reading is cancelled
    std::condition_variable ready_;  // a piece was read, or the reading ended
    std::deque<WideStdString> pieces_;
    std::deque<WideStdString> spares_;
    bool finished_ = false;
    bool succeeded_ = false;
    std::thread worker_;
};

// The bytes of a saved log: ANSI when the code page has every character (best-fit letters
// do not count), otherwise UTF-16 with its mark; saving never turns letters into question
// marks. Made straight from the view's text, which is not copied; every line ends with a
// line break, the last one too.
std::string savedLogBytes(const WideChar* text, std::size_t length);
