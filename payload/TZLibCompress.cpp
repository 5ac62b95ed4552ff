// TZLibWrapper's compressing side: the zpipe loop def() and the compress operations on named
// files. Only the build's tools and the tests link it: the setup programs inflate and never
// deflate, so zlib's compressor stays out of their image.
#include "payload/TZLibWrapper.h"

#include <zlib.h>

#include "payload/TZLibPipe.h"
#include "payload/payloadFiles.h"

using tzlib_detail::Buffering;
using tzlib_detail::kBlock;
using tzlib_detail::pipeFiles;

int TZLibWrapper::compressFile(const AnsiString& source, const AnsiString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openAnsiName(source, "rb"),
        [&] { return payloadfiles::openAnsiName(destination, "wb"); },
        [this](std::FILE* in, std::FILE* out) { return def(in, out, Z_DEFAULT_COMPRESSION); }, Buffering::large);
}

int TZLibWrapper::compressFile(const UnicodeString& source, const UnicodeString& destination)
{
    return pipeFiles(
        *this, payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(source), "rb"),
        [&] { return payloadfiles::openUnicodeName(payloadfiles::withoutQuotes(destination), "wb"); },
        [this](std::FILE* in, std::FILE* out) { return def(in, out, Z_DEFAULT_COMPRESSION); }, Buffering::large);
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
