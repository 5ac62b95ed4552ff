// TZLibWrapper's extraction of one payload file in the Windows build: the chunks written to
// the stream file and inflated from it through one handle each (TZLibExtractHost.cpp is the
// host build's).
#include "payload/TZLibWrapper.h"

#include <memory>
#include <new>

#include <windows.h>

#include "payload/TZLibInflate.h"
#include "payload/payloadFiles.h"
#include "WinHandle.h"

using tzlib_detail::InflateBlocks;
using tzlib_detail::inflatePieces;
using tzlib_detail::kInflateBlock;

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
