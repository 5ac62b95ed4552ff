// Extraction of payload files on a pool of threads: the pieces of every file's stream are
// inflated alone and written at their offsets, the largest first.
#pragma once

#include "UString.h"
#include "payload/payloadPieces.h"
#include "payload/payloadTable.h"

namespace parallelextract {

// One embedded stream as the build laid it out (see PayloadFile), with its pieces.
struct Source {
    unsigned char* const* chunks;
    unsigned numChunks;
    unsigned chunkSize;      // of every chunk but the last
    unsigned lastChunkSize;
    unsigned streamLength;
    unsigned long streamCrc32;
    const PayloadPiece* pieces;  // null or pieceCount <= 1: the stream is inflated in one pass
    unsigned pieceCount;
};

inline Source sourceOf(const PayloadFile& file)
{
    return {file.chunks, file.numChunks, file.chunkSize, file.lastChunkSize,
            file.streamLength, file.streamCrc32, file.pieces, file.pieceCount};
}

// Where a file's bytes go: the file `path` (created or emptied), or, when path is empty, the
// caller's `memory` of exactly the file's length.
struct Target {
    UnicodeString path;
    unsigned char* memory = nullptr;
    unsigned memoryLength = 0;
};

// What the run tells its caller, always on the calling thread.
class Observer {
public:
    virtual ~Observer() = default;
    // File `index` is complete (every byte written; a file target is still open). Called in
    // the files' order: file i only after files 0 .. i-1.
    virtual void fileDone(int index) { (void)index; }
    // Asked between pieces (at least every few milliseconds while the threads work): true
    // stops the run before the next piece; pieces being inflated are finished first.
    virtual bool cancelRequested() { return false; }
};

enum Code {
    done = 0,
    cancelled = 1,
    writeFailed = -1,      // a write, or the close of a target, failed (a full disk too)
    notCreated = -2,       // a target could not be created
    damaged = -3,          // a stream or its pieces do not match what the build recorded
    outOfMemory = -4,
};

struct Result {
    Code code = done;
    int file = -1;            // the file the failure concerns; -1 for done and cancelled
    unsigned long error = 0;  // the system's error code of a failed create or write
                              // (ERROR_DISK_FULL for a short write), else 0
};

// One thread per core, at most 8.
unsigned defaultThreadCount();

// Extracts files 0 .. count-1. First, before any target is created, every stream is checked:
// chunk layout, CRC-32 against streamCrc32, and the pieces (contiguous, covering the stream,
// their Adler-32 values combined equal to the stream's own); a failure is `damaged` and
// nothing is written. Then the targets are created in the files' order, and the pieces of all
// files are inflated on `threads` threads (0: defaultThreadCount()), the largest first; each
// piece is written only once its length and Adler-32 are found right. With one thread, or for
// a stream without pieces, a file is inflated in one pass, as zlib reads it. The first failure
// stops the run; targets already created stay as far as they were written, and the caller
// removes them. Every target file is closed when this returns.
Result extract(const Source* sources, const Target* targets, int count, Observer& observer, unsigned threads = 0);

}  // namespace parallelextract
