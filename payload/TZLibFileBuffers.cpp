// TZLibWrapper's whole-file buffers: a file read into one array, its length, and buffers
// and chunk arrays written as a file's whole content.
#include "payload/TZLibWrapper.h"

#include <climits>
#include <memory>
#include <new>

#include "payload/payloadFiles.h"

using payloadfiles::File;

namespace {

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
