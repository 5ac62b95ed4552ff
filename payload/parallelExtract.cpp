// Extraction on a pool of threads: checks first, then the pieces of all files, largest first.
#include "payload/parallelExtract.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <zlib.h>

#include "payload/streamChecksum.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace parallelextract {

namespace {

constexpr unsigned kHeaderLength = 2, kTrailerLength = 4;
constexpr unsigned kMaxThreads = 8;
// The one-pass inflate writes in blocks of this size.
constexpr unsigned kPassBlock = 1u << 20;

// ---- checks before anything is written

unsigned chunkLength(const Source& s, unsigned n) { return n + 1 < s.numChunks ? s.chunkSize : s.lastChunkSize; }

bool layoutAddsUp(const Source& s)
{
    if (s.numChunks == 0 || s.chunks == nullptr || s.lastChunkSize == 0) return false;
    if (s.numChunks > 1 && s.chunkSize == 0) return false;
    unsigned long long total = static_cast<unsigned long long>(s.numChunks - 1) * s.chunkSize + s.lastChunkSize;
    if (total != s.streamLength || s.streamLength < kHeaderLength + kTrailerLength) return false;
    for (unsigned n = 0; n < s.numChunks; ++n)
        if (s.chunks[n] == nullptr) return false;
    return true;
}

bool crcMatches(const Source& s)
{
    unsigned long crc = 0;
    for (unsigned n = 0; n < s.numChunks; ++n) crc = streamCrc32(crc, s.chunks[n], chunkLength(s, n));
    return crc == s.streamCrc32;
}

// The stream byte at `offset`.
unsigned char streamByte(const Source& s, unsigned offset)
{
    if (s.numChunks == 1) return s.chunks[0][offset];
    return s.chunks[offset / s.chunkSize][offset % s.chunkSize];
}

unsigned long trailerAdler(const Source& s)
{
    unsigned long adler = 0;
    for (unsigned i = s.streamLength - kTrailerLength; i < s.streamLength; ++i) adler = (adler << 8) | streamByte(s, i);
    return adler;
}

bool usesPieces(const Source& s) { return s.pieces != nullptr && s.pieceCount > 1; }

// The pieces follow each other in stream and file, cover the deflate data whole, and their
// Adler-32 values add up to the stream's own. `fileLength` gets the file's length.
bool piecesAddUp(const Source& s, unsigned long long& fileLength)
{
    unsigned long long streamAt = kHeaderLength, fileAt = 0;
    unsigned long adler = 0;
    for (unsigned i = 0; i < s.pieceCount; ++i) {
        const PayloadPiece& p = s.pieces[i];
        if (p.streamOffset != streamAt || p.fileOffset != fileAt || p.streamLength == 0) return false;
        streamAt += p.streamLength;
        fileAt += p.fileLength;
        adler = i == 0 ? p.adler32 : adler32_combine(adler, p.adler32, static_cast<z_off_t>(p.fileLength));
    }
    fileLength = fileAt;
    return streamAt + kTrailerLength == s.streamLength && fileAt <= 0xFFFFFFFFull && adler == trailerAdler(s);
}

// ---- where bytes go

unsigned long lastSystemError()
{
#ifdef _WIN32
    return GetLastError();
#else
    return static_cast<unsigned long>(errno);
#endif
}

// One target: positional writes, from any thread.
class Sink {
public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { close(); }

    bool open(const Target& target)
    {
        if (target.path.IsEmpty()) {
            memory_ = target.memory;
            memoryLength_ = target.memoryLength;
            return memory_ != nullptr || memoryLength_ == 0;
        }
#ifdef _WIN32
        file_ = CreateFileW(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        isFile_ = file_ != INVALID_HANDLE_VALUE;
#else
        fd_ = ::open(target.path.toUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        isFile_ = fd_ >= 0;
#endif
        return isFile_;
    }

    // False, with the system's error kept, when the bytes did not all reach the file (or do
    // not fit the memory).
    bool write(unsigned long long offset, const unsigned char* data, unsigned length)
    {
        if (length == 0) return true;
        if (!isFile_) {
            if (offset + length > memoryLength_) return false;
            std::memcpy(memory_ + offset, data, length);
            return true;
        }
#ifdef _WIN32
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        if (!WriteFile(file_, data, length, &written, &at)) return false;
        if (written == length) return true;
        SetLastError(ERROR_DISK_FULL);  // a short write is a full disk
        return false;
#else
        while (length > 0) {
            ssize_t n = ::pwrite(fd_, data, length, static_cast<off_t>(offset));
            if (n <= 0) {
                if (n == 0) errno = ENOSPC;
                return false;
            }
            data += n;
            offset += static_cast<unsigned long long>(n);
            length -= static_cast<unsigned>(n);
        }
        return true;
#endif
    }

    // A memory target must be filled exactly.
    bool complete(unsigned long long written) const { return isFile_ || written == memoryLength_; }

    bool close()
    {
        if (!isFile_) return true;
        isFile_ = false;
#ifdef _WIN32
        return CloseHandle(file_) != 0;
#else
        return ::close(fd_) == 0;
#endif
    }

private:
    bool isFile_ = false;
#ifdef _WIN32
    HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    unsigned char* memory_ = nullptr;
    unsigned long long memoryLength_ = 0;
};

// ---- inflating

// Feeds `length` stream bytes from `offset` on, chunk by chunk, to `take(data, size)`.
template <class Take>
bool feedStream(const Source& s, unsigned offset, unsigned length, Take take)
{
    while (length > 0) {
        const unsigned n = s.numChunks == 1 ? 0 : offset / s.chunkSize;
        const unsigned within = s.numChunks == 1 ? offset : offset % s.chunkSize;
        const unsigned run = std::min(length, chunkLength(s, n) - within);
        if (!take(s.chunks[n] + within, run)) return false;
        offset += run;
        length -= run;
    }
    return true;
}

// One piece inflated alone into `out` (room for fileLength + 1 bytes): true when it gives
// exactly its bytes with its Adler-32 and, for the last piece, ends the stream there.
bool inflatePiece(const Source& s, unsigned index, unsigned char* out)
{
    const PayloadPiece& p = s.pieces[index];
    const bool last = index + 1 == s.pieceCount;
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_out = out;
    z.avail_out = p.fileLength + 1;
    bool ended = false;
    const bool fed = feedStream(s, p.streamOffset, p.streamLength, [&](const unsigned char* data, unsigned size) {
        if (ended) return false;  // the stream ended before the piece did
        z.next_in = const_cast<unsigned char*>(data);
        z.avail_in = size;
        const int ret = inflate(&z, Z_SYNC_FLUSH);
        ended = ret == Z_STREAM_END;
        return (ret == Z_OK || ended || ret == Z_BUF_ERROR) && (ended || z.avail_in == 0);
    });
    const bool ok = fed && ended == last && z.avail_in == 0 && z.total_out == p.fileLength &&
                    adler32(adler32(0L, Z_NULL, 0), out, p.fileLength) == p.adler32;
    inflateEnd(&z);
    return ok;
}

// What one pass over a whole stream gives.
struct PassResult {
    Code code = done;
    unsigned long error = 0;
    unsigned long long written = 0;
};

// The whole stream in one pass, as zlib reads it (its own Adler-32 check included), written
// in blocks. `stop()` is asked between blocks.
template <class Stop>
PassResult inflateWhole(const Source& s, Sink& sink, unsigned char* block, Stop stop)
{
    PassResult result;
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) {
        result.code = outOfMemory;
        return result;
    }
    z.next_out = block;
    z.avail_out = kPassBlock;
    int ret = Z_OK;
    auto flush = [&] {
        const unsigned length = kPassBlock - z.avail_out;
        if (!sink.write(result.written, block, length)) {
            result.code = writeFailed;
            result.error = lastSystemError();
            return false;
        }
        result.written += length;
        z.next_out = block;
        z.avail_out = kPassBlock;
        return true;
    };
    feedStream(s, 0, s.streamLength, [&](const unsigned char* data, unsigned size) {
        z.next_in = const_cast<unsigned char*>(data);
        z.avail_in = size;
        while (ret != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0)) {
            ret = inflate(&z, Z_NO_FLUSH);
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
                result.code = ret == Z_MEM_ERROR ? outOfMemory : damaged;
                return false;
            }
            if ((z.avail_out == 0 || ret == Z_STREAM_END) && !flush()) return false;
            if (stop()) {
                result.code = cancelled;
                return false;
            }
        }
        return ret != Z_STREAM_END || z.avail_in == 0;
    });
    inflateEnd(&z);
    if (result.code == done && ret != Z_STREAM_END) result.code = damaged;
    return result;
}

// ---- the run

struct Work {
    int file;
    unsigned piece;  // index into the file's pieces; for a file without pieces, the whole stream
    unsigned long long weight;
};

struct Run {
    const Source* sources;
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<Work> work;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    std::mutex lock;
    std::condition_variable changed;
    std::vector<unsigned> piecesLeft;      // per file, under lock
    std::vector<unsigned long long> written;  // per file, under lock
    Result failure;                        // the first, under lock
    unsigned workersLeft = 0;              // under lock

    void fail(Code code, int file, unsigned long error)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (failure.code == done) failure = Result{code, file, error};
        stop = true;
        changed.notify_all();
    }

    void finished(int file, unsigned long long bytes)
    {
        std::lock_guard<std::mutex> hold(lock);
        written[file] += bytes;
        if (--piecesLeft[file] == 0) changed.notify_all();
    }

    void worker(unsigned long long largestPiece)
    {
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[std::max<unsigned long long>(
            largestPiece + 1, kPassBlock)]);
        if (!buffer) fail(outOfMemory, -1, 0);
        while (buffer && !stop) {
            const std::size_t at = next++;
            if (at >= work.size()) break;
            const Work& w = work[at];
            const Source& s = sources[w.file];
            Sink& sink = *sinks[w.file];
            if (!usesPieces(s)) {
                PassResult r = inflateWhole(s, sink, buffer.get(), [this] { return stop.load(); });
                if (r.code == cancelled) break;
                if (r.code != done) {
                    fail(r.code, w.file, r.error);
                    break;
                }
                finished(w.file, r.written);
                continue;
            }
            const PayloadPiece& p = s.pieces[w.piece];
            if (!inflatePiece(s, w.piece, buffer.get())) {
                fail(damaged, w.file, 0);
                break;
            }
            if (!sink.write(p.fileOffset, buffer.get(), p.fileLength)) {
                fail(writeFailed, w.file, lastSystemError());
                break;
            }
            finished(w.file, p.fileLength);
        }
        std::lock_guard<std::mutex> hold(lock);
        --workersLeft;
        changed.notify_all();
    }
};

}  // namespace

unsigned defaultThreadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : std::min(cores, kMaxThreads);
}

Result extract(const Source* sources, const Target* targets, int count, Observer& observer, unsigned threads)
{
    if (threads == 0) threads = defaultThreadCount();
    threads = std::min(threads, kMaxThreads);

    // Every stream is checked before any target exists.
    for (int i = 0; i < count; ++i) {
        const Source& s = sources[i];
        unsigned long long fileLength = 0;
        if (!layoutAddsUp(s) || !crcMatches(s) || (usesPieces(s) && !piecesAddUp(s, fileLength)))
            return Result{damaged, i, 0};
        if (targets[i].path.IsEmpty() && usesPieces(s) && fileLength != targets[i].memoryLength)
            return Result{damaged, i, 0};
    }

    Run run;
    run.sources = sources;
    run.piecesLeft.assign(count, 0);
    run.written.assign(count, 0);
    unsigned long long largestPiece = 0;
    for (int i = 0; i < count; ++i) {
        const Source& s = sources[i];
        if (!usesPieces(s) || threads == 1) {
            run.work.push_back({i, 0, s.streamLength * 3ull});
            run.piecesLeft[i] = 1;
            continue;
        }
        for (unsigned p = 0; p < s.pieceCount; ++p) {
            run.work.push_back({i, p, s.pieces[p].fileLength});
            largestPiece = std::max<unsigned long long>(largestPiece, s.pieces[p].fileLength);
        }
        run.piecesLeft[i] = s.pieceCount;
    }
    // With one thread every file is one pass; otherwise the largest pieces go first, so that
    // no long piece starts last. Equal pieces keep the files' order.
    if (threads > 1)
        std::stable_sort(run.work.begin(), run.work.end(),
                         [](const Work& a, const Work& b) { return a.weight > b.weight; });

    // The targets, in the files' order.
    for (int i = 0; i < count; ++i) {
        run.sinks.push_back(std::make_unique<Sink>());
        if (!run.sinks.back()->open(targets[i])) return Result{notCreated, i, lastSystemError()};
    }

    Result result;
    int reported = 0;
    // The files complete since the last call, in the files' order; called under the run's lock
    // in threaded mode. A memory target that was not filled exactly is damaged.
    auto completeFiles = [&] {
        int upTo = reported;
        while (upTo < count && run.piecesLeft[upTo] == 0) {
            if (!run.sinks[upTo]->complete(run.written[upTo])) {
                if (run.failure.code == done) run.failure = Result{damaged, upTo, 0};
                run.stop = true;
                break;
            }
            ++upTo;
        }
        return upTo;
    };
    auto report = [&](int upTo) {
        while (reported < upTo) observer.fileDone(reported++);
    };

    if (threads == 1 || run.work.size() <= 1) {
        // On this thread, between the observer's calls.
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kPassBlock]);
        if (!block) return Result{outOfMemory, -1, 0};
        for (const Work& w : run.work) {
            if (observer.cancelRequested()) return Result{cancelled, -1, 0};
            PassResult r = inflateWhole(sources[w.file], *run.sinks[w.file], block.get(),
                                        [&] { return observer.cancelRequested(); });
            if (r.code != done) return Result{r.code, r.code == cancelled ? -1 : w.file, r.error};
            run.piecesLeft[w.file] = 0;
            run.written[w.file] = r.written;
            report(completeFiles());
            if (run.failure.code != done) return run.failure;
        }
    } else {
        if (observer.cancelRequested()) return Result{cancelled, -1, 0};
        const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, run.work.size()));
        run.workersLeft = workers;
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < workers; ++t) pool.emplace_back([&run, largestPiece] { run.worker(largestPiece); });
        {
            std::unique_lock<std::mutex> hold(run.lock);
            for (;;) {
                const int upTo = completeFiles();
                if (upTo > reported) {
                    // The observer runs without the lock: the workers go on meanwhile.
                    hold.unlock();
                    report(upTo);
                    hold.lock();
                }
                if (run.workersLeft == 0 || run.failure.code != done) break;
                run.changed.wait_for(hold, std::chrono::milliseconds(10));
                if (run.failure.code == done && run.workersLeft != 0) {
                    hold.unlock();
                    const bool stop = observer.cancelRequested();
                    hold.lock();
                    if (stop && run.failure.code == done) {
                        run.failure = Result{cancelled, -1, 0};
                        run.stop = true;
                    }
                }
            }
            run.stop = true;
        }
        for (std::thread& t : pool) t.join();
        if (run.failure.code != done) return run.failure;
        report(completeFiles());
        if (run.failure.code != done) return run.failure;
        if (reported != count) return Result{damaged, reported, 0};
    }

    // A target that did not reach the disk completely is not a success.
    for (int i = 0; i < count; ++i)
        if (!run.sinks[i]->close() && result.code == done) result = Result{writeFailed, i, lastSystemError()};
    return result;
}

}  // namespace parallelextract
