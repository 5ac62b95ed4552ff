// TZLibWrapper: zlib stream files (TZLibWrapper.cpp; compressing: TZLibCompress.cpp, which
// only the build's tools and the tests link), whole-file buffers and chunk writers
// (TZLibFileBuffers.cpp), the setup's extraction (TZLibExtractWin.cpp, TZLibExtractHost.cpp)
// and the payload source generator (payloadSource.cpp).
#pragma once

#include <cstdio>

#include "UString.h"

// The embedded payload cuts every zlib stream into chunks of this many bytes (the last shorter).
constexpr unsigned payloadChunkSize = 1024000;

// The one component that talks to zlib. It keeps no state: every operation works on its
// arguments only, opens the files it needs and closes them before it returns.
//
// Errors, one rule: every int result is a zlib code, 0 (Z_OK) for success and a negative code
// for a failure (-1 a read or write, -2 a file could not be opened or created, -3 a damaged or
// incomplete stream, -4 out of memory, -6 a zlib version mismatch). The interface of the
// library fixes four exceptions, kept as it states them: the three buffer writers return
// 1 written, -1 failed, 0 not created; getFileBinaryBuffer returns null and getFileSize 0 for
// every failure. Nothing throws, and nothing shows a box: the stream operations also write
// zpipe's diagnostic to standard error (zerr()).
class TZLibWrapper {
public:
    TZLibWrapper() {}
    ~TZLibWrapper() {}

    // Source file -> one zlib stream at the default level, and back. The AnsiString names go to
    // the C runtime unchanged (ANSI code page on Windows); the UnicodeString overloads drop
    // double quotes and open by the full UTF-16 name, so any folder name works.
    // 0 done, -1 read or write error, -2 a file could not be opened, -3 (uncompress) damaged or
    // incomplete stream, -4 and -6 from zlib's initialisation. Failures of the stream loops are
    // also reported on standard error through zerr(); the destination is left as written.
    // Compressing runs def(); uncompressing gives inf()'s results but reads and writes in
    // 256 KiB pieces without runtime buffers, which is much faster.
    int compressFile(const AnsiString& source, const AnsiString& destination);
    int uncompressFile(const AnsiString& source, const AnsiString& destination);
    int compressFile(const UnicodeString& source, const UnicodeString& destination);
    int uncompressFile(const UnicodeString& source, const UnicodeString& destination);
    // Plain 8-bit literals are AnsiString names (both string types convert from them).
    int compressFile(const char* source, const char* destination)
    {
        return compressFile(AnsiString(source), AnsiString(destination));
    }
    int uncompressFile(const char* source, const char* destination)
    {
        return uncompressFile(AnsiString(source), AnsiString(destination));
    }

    // The stream loops on open files, in 16,384-byte blocks. level -1 is zlib's default.
    int def(std::FILE* source, std::FILE* destination, int level);
    int inf(std::FILE* source, std::FILE* destination);
    // Writes "zpipe: " and the text for a zlib code to standard error.
    void zerr(int ret);

    // The whole file in a new array that the caller releases with delete[]; null when the file
    // cannot be opened or read, or is empty. `size` is set on success, set to 0 when the read
    // failed, and left alone otherwise.
    unsigned char* getFileBinaryBuffer(const AnsiString& fileName, unsigned& size);
    // Length of the file; 0 when it cannot be opened or measured.
    unsigned getFileSize(const AnsiString& fileName);

    // The buffer as the whole content of the file: 1 written, -1 the write failed (also for
    // length 0), 0 the file could not be created.
    int writeFileBinaryBuffer(const AnsiString& fileName, const unsigned char* data, unsigned length);
    // The same with a UTF-16 name; double quotes in the name are dropped.
    int writeFileFromBuffer(const unsigned char* data, unsigned length, const UnicodeString& fileName);
    // The chunks one after another: numChunks - 1 chunks of chunkSize bytes, then the last
    // chunk with lastChunkSize bytes (for one chunk only lastChunkSize counts). 1 when every
    // write succeeded, -1 when one failed or nothing was written, 0 the file could not be
    // created. Double quotes in the name are dropped.
    int writeChunkedFileFromBuffer(unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                                   unsigned lastChunkSize, const UnicodeString& fileName);

    // The setup's extraction of one payload file: the chunks (as writeChunkedFileFromBuffer
    // takes them) are written to the stream file `zipPath`, which is created or emptied; that
    // file is read back through the same open handle and inflated into `target` (created or
    // emptied); once the target is complete the stream file is deleted. Double quotes in
    // both names are dropped. 0 done; -1 a write or read failed (a full disk too) or there
    // was nothing to write; -2 a file could not be created; -3 the stream is damaged or
    // incomplete; -4 out of memory. Failures of the inflate are also reported through
    // zerr(). A failure leaves the stream file and whatever part of the target was written.
    int extractChunkedFile(unsigned char* const* chunks, unsigned numChunks, unsigned chunkSize,
                           unsigned lastChunkSize, const UnicodeString& zipPath, const UnicodeString& target);

    // Turns a zlib stream file into the header (outputBase + ".zip.h") and source
    // (outputBase + ".cpp") that embed it as chunk arrays, and appends the file's entries to
    // "allHeaders.txt" and "allVars.txt" beside them. 0 when header and source were written
    // (whether or not the collection files could be opened); -2 when the stream file is
    // missing, unreadable or empty, or the header or source cannot be created.
    int createCPPDataFile(const AnsiString& streamFile, const AnsiString& outputBase);
};
