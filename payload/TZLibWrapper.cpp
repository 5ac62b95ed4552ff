// TZLibWrapper's stream files, the inflating side: the zpipe loop inf(), the uncompress
// operations on named files, and zerr(). The compressing side is TZLibCompress.cpp, which
// the setup programs do not link.
#include "payload/TZLibWrapper.h"

#include <memory>
#include <new>

#include <zlib.h>

#include "payload/TZLibInflate.h"
#include "payload/TZLibPipe.h"
#include "payload/payloadFiles.h"

using payloadfiles::File;
using tzlib_detail::beginInflate;
using tzlib_detail::InflateBlocks;
using tzlib_detail::inflatePieces;
using tzlib_detail::kInflateBlock;
using tzlib_detail::Buffering;
using tzlib_detail::kBlock;
using tzlib_detail::pipeFiles;

namespace {

// Writes the first `length` bytes of `buffer`; false on a short write.
bool writeAll(std::FILE* destination, const unsigned char* buffer, size_t length)
{
    return length == 0 || (std::fwrite(buffer, 1, length, destination) == length && !std::ferror(destination));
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

}  // namespace

int TZLibWrapper::uncompressFile(const AnsiString& source, const AnsiString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openAnsiName(source, "rb"),
        [&] { return payloadfiles::openAnsiName(destination, "wb"); },
        inflateLarge, Buffering::none);
}

int TZLibWrapper::uncompressFile(const UnicodeString& source, const UnicodeString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(source), "rb"),
        [&] { return payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(destination), "wb"); },
        inflateLarge, Buffering::none);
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

// The texts are zpipe's, which pipes standard input to standard output: for a read or write
// error it looks at those two streams' error indicators. The wrapper reads and writes named
// files instead, so for -1 this writes "zpipe: " and, as a rule, nothing after it (only a
// program whose own standard streams failed would see more); the caller's result says which
// file failed.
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

