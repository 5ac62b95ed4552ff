// TZLibWrapper's extraction of one payload file in the host build, where the tests of the
// portable code run it: the chunk writer, then the stream file's inflate (TZLibExtractWin.cpp
// is the Windows build's).
#include "payload/TZLibWrapper.h"

#include <cstdio>

#include <zlib.h>

#include "payload/payloadFiles.h"


int TZLibWrapper::extractChunkedFile(unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                                     unsigned lastChunkSize, const UnicodeString& zipPath, const UnicodeString& target)
{
    int written = writeChunkedFileFromBuffer(chunks, numChunks, chunkSize, lastChunkSize, zipPath);
    if (written < 1) return written == 0 ? Z_STREAM_ERROR : Z_ERRNO;
    int ret = uncompressFile(zipPath, target);
    if (ret == Z_OK) std::remove(payloadfiles::withoutQuotes(zipPath).toUtf8().c_str());
    return ret;
}
