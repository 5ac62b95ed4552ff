// TZLibWrapper: the zlib stream loops, stream files, whole-file buffers and chunk writers.
#include "payload/TZLibWrapper.h"

#include <climits>
#include <memory>
#include <new>

#include <zlib.h>

#include "payload/payloadFiles.h"

#ifdef _WIN32
#include "WinHandle.h"
#endif

using payloadfiles::File;

namespace {

// A stream ready to inflate, with zlib's own allocator and no input yet.
int beginInflate(z_stream& stream)
{
    stream.zalloc = Z_NULL;
    stream.zfree = Z_NULL;
    stream.opaque = Z_NULL;
    stream.avail_in = 0;
    stream.next_in = Z_NULL;
    return inflateInit_(&stream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

// The work blocks of the stream loops.
constexpr unsigned kBlock = 16384;

// How the files of a stream loop are buffered: the 16 KiB loops read and write through a
// large runtime buffer; the large-block inflate brings its own buffers and needs none.
enum class Buffering { large, none };

// Runs one stream loop between an open source and the destination that `openDestination`
// creates; the destination is opened only once the source is open, so a missing source
// leaves nothing behind.
template <class OpenDestination, class Loop>
int pipeFiles(TZLibWrapper& tz, File source, OpenDestination openDestination, Loop loop, Buffering buffering)
{
    if (!source) return Z_STREAM_ERROR;
    File destination = openDestination();
    if (!destination) return Z_STREAM_ERROR;
    if (buffering == Buffering::large) {
        source.setBuffer(payloadfiles::kLargeStreamBuffer);
        destination.setBuffer(payloadfiles::kLargeStreamBuffer);
    } else {
        source.setUnbuffered();
        destination.setUnbuffered();
    }

    int ret = loop(source.get(), destination.get());
    if (ret != Z_OK) tz.zerr(ret);
    source.close();
    // Closing writes what a runtime buffer still holds: a full disk may show only now, and a
    // file that did not reach the disk is not a success.
    if (!destination.close() && ret == Z_OK) {
        ret = Z_ERRNO;
        tz.zerr(ret);
    }
    return ret;
}

// The large-block inflate reads and writes in pieces of this size: few calls into the file
// system, and buffers small enough that the heap hands the same memory to the next file
// (fresh multi-megabyte blocks cost a page fault every 4 KiB, more than reading the stream).
constexpr unsigned kInflateBlock = 256u * 1024;

// Writes the first `length` bytes of `buffer`; false on a short write.
bool writeAll(std::FILE* destination, const unsigned char* buffer, size_t length)
{
    return length == 0 || (std::fwrite(buffer, 1, length, destination) == length && !std::ferror(destination));
}

// Input and output blocks of a large-block inflate, owned by the caller.
struct InflateBlocks {
    unsigned char* in;
    unsigned inSize;
    unsigned char* out;
    unsigned outSize;
};

// The same results as inf() (one complete stream: 0; damaged, incomplete or needing a
// dictionary: -3; read or write error: -1; -4 out of memory; bytes after the stream unread),
// with large blocks: the stream read in pieces of blocks.inSize bytes, the output written in
// pieces of blocks.outSize, one write per full buffer. Whatever was inflated before a
// failure is written, as inf() leaves it.
//   read(buffer, size) -> bytes read, 0 at the end, -1 on a read error
//   write(buffer, length) -> false on a failed or short write (length may be 0)
template <class Read, class Write>
int inflatePieces(Read read, Write write, const InflateBlocks& blocks)
{
    unsigned char* const in = blocks.in;
    unsigned char* const out = blocks.out;
    const unsigned inputSize = blocks.inSize, outSize = blocks.outSize;
    z_stream stream;
    int ret = beginInflate(stream);
    if (ret != Z_OK) return ret;
    stream.next_out = out;
    stream.avail_out = outSize;
    auto flush = [&] {
        bool ok = write(out, static_cast<size_t>(outSize - stream.avail_out));
        stream.next_out = out;
        stream.avail_out = outSize;
        return ok;
    };
    auto finish = [&](int result) {
        inflateEnd(&stream);
        return result;
    };

    do {
        const long got = read(in, inputSize);
        if (got < 0) {
            flush();
            return finish(Z_ERRNO);
        }
        if (got == 0) break;
        stream.avail_in = static_cast<uInt>(got);
        stream.next_in = in;
        bool more;
        do {
            ret = inflate(&stream, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) {
                if (!flush()) return finish(Z_ERRNO);
                return finish(ret == Z_NEED_DICT ? Z_DATA_ERROR : ret);
            }
            // One write per full buffer; the rest when the stream ends. A full buffer may
            // leave output in zlib's window even when all input is taken: ask again.
            const bool full = stream.avail_out == 0;
            if ((full || ret == Z_STREAM_END) && !flush()) return finish(Z_ERRNO);
            more = ret != Z_STREAM_END && (stream.avail_in > 0 || full);
        } while (more);
    } while (ret != Z_STREAM_END);

    // A source that ran out before the stream ended (an empty one too) is incomplete.
    if (ret != Z_STREAM_END) {
        if (!flush()) return finish(Z_ERRNO);
        return finish(Z_DATA_ERROR);
    }
    return finish(Z_OK);
}

// The large-block inflate between two runtime streams; a small stream is read in one read
// of its own size.
int inflateLarge(std::FILE* source, std::FILE* destination)
{
    // A source that cannot be measured (not a disk file) gets the full block.
    unsigned inputSize = kInflateBlock;
    const long start = std::ftell(source);
    if (start >= 0 && std::fseek(source, 0, SEEK_END) == 0) {
        const long end = std::ftell(source);
        if (std::fseek(source, start, SEEK_SET) != 0) return Z_ERRNO;
        if (end > start && static_cast<unsigned long>(end - start) < kInflateBlock)
            inputSize = static_cast<unsigned>(end - start);
    }
    std::unique_ptr<unsigned char[]> in(new (std::nothrow) unsigned char[inputSize]);
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[kInflateBlock]);
    if (!in || !out) return Z_MEM_ERROR;
    return inflatePieces(
        [source](unsigned char* buffer, unsigned size) -> long {
            size_t got = std::fread(buffer, 1, size, source);
            return std::ferror(source) ? -1 : static_cast<long>(got);
        },
        [destination](const unsigned char* buffer, size_t length) { return writeAll(destination, buffer, length); },
        InflateBlocks{in.get(), inputSize, out.get(), kInflateBlock});
}

// Length of an open file from its end position; false when it cannot be positioned or does
// not fit the 32-bit sizes of the payload.
bool lengthOf(File& file, unsigned& length)
{
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    long end = std::ftell(file.get());
    if (end < 0 || static_cast<unsigned long>(end) > UINT_MAX) return false;
    length = static_cast<unsigned>(end);
    return true;
}

// Writes one whole buffer as one item and closes: 1 written, -1 not, 0 no file.
int writeWhole(File file, const unsigned char* data, unsigned length)
{
    if (!file) return 0;
    bool written = std::fwrite(data, length, 1, file.get()) == 1;
    if (!file.close()) written = false;
    return written ? 1 : -1;
}

}  // namespace

int TZLibWrapper::compressFile(const AnsiString& source, const AnsiString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openAnsiName(source, "rb"),
        [&] { return payloadfiles::openAnsiName(destination, "wb"); },
        [this](std::FILE* in, std::FILE* out) { return def(in, out, Z_DEFAULT_COMPRESSION); }, Buffering::large);
}

int TZLibWrapper::uncompressFile(const AnsiString& source, const AnsiString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openAnsiName(source, "rb"),
        [&] { return payloadfiles::openAnsiName(destination, "wb"); },
        inflateLarge, Buffering::none);
}

int TZLibWrapper::compressFile(const UnicodeString& source, const UnicodeString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(source), "rb"),
        [&] { return payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(destination), "wb"); },
        [this](std::FILE* in, std::FILE* out) { return def(in, out, Z_DEFAULT_COMPRESSION); }, Buffering::large);
}

int TZLibWrapper::uncompressFile(const UnicodeString& source, const UnicodeString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(source), "rb"),
        [&] { return payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(destination), "wb"); },
        inflateLarge, Buffering::none);
}

int TZLibWrapper::def(std::FILE* source, std::FILE* destination, int level)
{
    unsigned char in[kBlock];
    unsigned char out[kBlock];
    z_stream stream;
    stream.zalloc = Z_NULL;
    stream.zfree = Z_NULL;
    stream.opaque = Z_NULL;
    // The version of the headers we were built with, as deflateInit() would pass it.
    int ret = deflateInit_(&stream, level, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
    if (ret != Z_OK) return ret;

    int flush;
    do {
        stream.avail_in = static_cast<uInt>(std::fread(in, 1, kBlock, source));
        if (std::ferror(source)) {
            deflateEnd(&stream);
            return Z_ERRNO;
        }
        flush = std::feof(source) ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in;
        // Drain the compressor until it leaves room in the output block.
        do {
            stream.avail_out = kBlock;
            stream.next_out = out;
            deflate(&stream, flush);
            size_t produced = kBlock - stream.avail_out;
            if (std::fwrite(out, 1, produced, destination) != produced || std::ferror(destination)) {
                deflateEnd(&stream);
                return Z_ERRNO;
            }
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);

    deflateEnd(&stream);
    return Z_OK;
}

int TZLibWrapper::inf(std::FILE* source, std::FILE* destination)
{
    unsigned char in[kBlock];
    unsigned char out[kBlock];
    z_stream stream;
    int ret = beginInflate(stream);
    if (ret != Z_OK) return ret;

    do {
        stream.avail_in = static_cast<uInt>(std::fread(in, 1, kBlock, source));
        if (std::ferror(source)) {
            inflateEnd(&stream);
            return Z_ERRNO;
        }
        if (stream.avail_in == 0) break;
        stream.next_in = in;
        do {
            stream.avail_out = kBlock;
            stream.next_out = out;
            ret = inflate(&stream, Z_NO_FLUSH);
            switch (ret) {
            case Z_NEED_DICT:
                inflateEnd(&stream);
                return Z_DATA_ERROR;
            case Z_DATA_ERROR:
            case Z_MEM_ERROR:
                inflateEnd(&stream);
                return ret;
            default:
                break;
            }
            size_t produced = kBlock - stream.avail_out;
            if (std::fwrite(out, 1, produced, destination) != produced || std::ferror(destination)) {
                inflateEnd(&stream);
                return Z_ERRNO;
            }
        } while (stream.avail_out == 0);
        // Bytes after the end of the stream are never looked at.
    } while (ret != Z_STREAM_END);

    inflateEnd(&stream);
    // A source that ran out before the stream ended (an empty one too) is incomplete.
    return ret == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

void TZLibWrapper::zerr(int ret)
{
    std::fputs("zpipe: ", stderr);
    switch (ret) {
    case Z_ERRNO:
        if (std::ferror(stdin)) std::fputs("error reading stdin\n", stderr);
        if (std::ferror(stdout)) std::fputs("error writing stdout\n", stderr);
        break;
    case Z_STREAM_ERROR:
        std::fputs("invalid compression level\n", stderr);
        break;
    case Z_DATA_ERROR:
        std::fputs("invalid or incomplete deflate data\n", stderr);
        break;
    case Z_MEM_ERROR:
        std::fputs("out of memory\n", stderr);
        break;
    case Z_VERSION_ERROR:
        std::fputs("zlib version mismatch!\n", stderr);
        break;
    default:
        break;
    }
}

unsigned char* TZLibWrapper::getFileBinaryBuffer(const AnsiString& fileName, unsigned& size)
{
    unsigned length = 0;
    {
        File probe = payloadfiles::openAnsiName(fileName, "rb");
        if (!probe || !lengthOf(probe, length)) return nullptr;
    }
    if (length == 0) return nullptr;

    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[length]);
    if (!bytes) return nullptr;
    File file = payloadfiles::openAnsiName(fileName, "rb");
    if (!file) return nullptr;
    // A file that shrank since it was measured would leave part of the array unset.
    size_t got = std::fread(bytes.get(), 1, length, file.get());
    if (std::ferror(file.get()) || got != length) {
        size = 0;
        return nullptr;
    }
    size = length;
    return bytes.release();
}

unsigned TZLibWrapper::getFileSize(const AnsiString& fileName)
{
    File file = payloadfiles::openAnsiName(fileName, "rb");
    unsigned length = 0;
    if (!file || !lengthOf(file, length)) return 0;
    return length;
}

int TZLibWrapper::writeFileBinaryBuffer(const AnsiString& fileName, const unsigned char* data, unsigned length)
{
    return writeWhole(payloadfiles::openAnsiName(fileName, "wb"), data, length);
}

int TZLibWrapper::writeFileFromBuffer(const unsigned char* data, unsigned length, const UnicodeString& fileName)
{
    return writeWhole(payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(fileName), "wb"), data, length);
}

int TZLibWrapper::writeChunkedFileFromBuffer(unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                                             unsigned lastChunkSize, const UnicodeString& fileName)
{
    File file = payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(fileName), "wb");
    if (!file) return 0;

    // Each chunk goes out in one write, straight from the chunk to the file system.
    file.setUnbuffered();
    bool wroteAny = false;
    bool allWritten = true;
    for (unsigned n = 0; n + 1 < numChunks; ++n) {
        wroteAny = true;
        if (std::fwrite(chunks[n], chunkSize, 1, file.get()) != 1) allWritten = false;
    }
    if (numChunks > 0 && lastChunkSize != 0) {
        wroteAny = true;
        if (std::fwrite(chunks[numChunks - 1], lastChunkSize, 1, file.get()) != 1) allWritten = false;
    }
    if (!file.close()) allWritten = false;
    return wroteAny && allWritten ? 1 : -1;
}

#ifdef _WIN32
namespace {

// WriteFile of a whole buffer. A write that falls short is a full disk (Wine passes on the
// short count of the file system's write): the last error then says so, as Windows would.
bool writeWhole(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr)) return false;
    if (written == size) return true;
    SetLastError(ERROR_DISK_FULL);
    return false;
}

// The chunks as the stream file's content, one WriteFile each, straight from the chunk.
// `length` gets the stream's length. False when a write failed or fell short (a full disk)
// or there was nothing to write.
bool writeChunks(HANDLE file, unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                 unsigned lastChunkSize, unsigned& length)
{
    length = 0;
    bool allWritten = true;
    auto writeOne = [&](const unsigned char* chunk, unsigned size) {
        // After a failure nothing more is written: the last error stays the failure's.
        if (allWritten && !writeWhole(file, chunk, size)) allWritten = false;
        length += size;
    };
    for (unsigned n = 0; n + 1 < numChunks; ++n) writeOne(chunks[n], chunkSize);
    if (numChunks > 0 && lastChunkSize != 0) writeOne(chunks[numChunks - 1], lastChunkSize);
    return allWritten && length != 0;
}

// The extraction writes the target in pieces of 1 MiB: a quarter of the calls into the file
// system that 256 KiB would make.
constexpr unsigned kExtractionOutput = 1u << 20;

// The input and output blocks of the extraction, made at its first use and kept for the
// process: blocks of this size come from the system's virtual memory, and fresh ones for every
// file would cost a page fault every 4 KiB. Null when there is no memory for them.
unsigned char* extractionBlocks()
{
    static std::unique_ptr<unsigned char[]> blocks(new (std::nothrow) unsigned char[kInflateBlock + kExtractionOutput]);
    return blocks.get();
}

}  // namespace

int TZLibWrapper::extractChunkedFile(unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                                     unsigned lastChunkSize, const UnicodeString& zipPath, const UnicodeString& target)
{
    // One handle writes the stream file and reads it back, and deletes it on success: no
    // second open, no size probing and no lookup by name for the deletion, each of which is
    // a round trip to the file system (or Wine's server) per file.
    unique_hfile zip(CreateFileW(payloadfiles::withoutQuotes(zipPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                 FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!zip) return Z_STREAM_ERROR;
    unsigned length = 0;
    if (!writeChunks(zip.get(), chunks, numChunks, chunkSize, lastChunkSize, length)) return Z_ERRNO;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(zip.get(), start, nullptr, FILE_BEGIN)) return Z_ERRNO;

    unsigned char* scratch = extractionBlocks();
    if (!scratch) return Z_MEM_ERROR;
    const InflateBlocks blocks{scratch, kInflateBlock, scratch + kInflateBlock, kExtractionOutput};
    unique_hfile out(CreateFileW(payloadfiles::withoutQuotes(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return Z_STREAM_ERROR;
    int ret = inflatePieces(
        [&zip](unsigned char* buffer, unsigned size) -> long {
            DWORD got = 0;
            return ReadFile(zip.get(), buffer, size, &got, nullptr) ? static_cast<long>(got) : -1;
        },
        [&out](const unsigned char* buffer, size_t size) {
            return size == 0 || writeWhole(out.get(), buffer, static_cast<DWORD>(size));
        },
        blocks);
    if (ret != Z_OK) {
        // The caller tells a full disk from other failures by the last error.
        const DWORD error = GetLastError();
        zerr(ret);
        SetLastError(error);
    }
    // A target that did not reach the disk completely is not a success.
    if (!CloseHandle(out.release()) && ret == Z_OK) {
        ret = Z_ERRNO;
        zerr(ret);
    }
    if (ret == Z_OK) {
        // Deleted when the handle closes; whether that works is not checked (a stream file
        // that stays is harmless, and the target is complete). Once the deletion is set, the
        // handle empties the file first: Wine's server takes ten times longer to remove a
        // file of megabytes than the handle takes to cut it to nothing.
        FILE_DISPOSITION_INFO disposition = {TRUE};
        if (SetFileInformationByHandle(zip.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
            FILE_END_OF_FILE_INFO empty = {};
            SetFileInformationByHandle(zip.get(), FileEndOfFileInfo, &empty, sizeof empty);
        }
    }
    return ret;
}

#else

int TZLibWrapper::extractChunkedFile(unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                                     unsigned lastChunkSize, const UnicodeString& zipPath, const UnicodeString& target)
{
    int written = writeChunkedFileFromBuffer(chunks, numChunks, chunkSize, lastChunkSize, zipPath);
    if (written < 1) return written == 0 ? Z_STREAM_ERROR : Z_ERRNO;
    int ret = uncompressFile(zipPath, target);
    if (ret == Z_OK) std::remove(payloadfiles::withoutQuotes(zipPath).toUtf8().c_str());
    return ret;
}

#endif
