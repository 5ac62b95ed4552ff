// Opening the payload code's files by 8-bit or UTF-16 name, and the owning stream handle.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "UString.h"

namespace payloadfiles {

// Size of the stream buffer given to the files that the zlib loops read and write, so that
// the 16 KiB blocks of the loops reach the file system in few large calls.
constexpr std::size_t kLargeStreamBuffer = 1u << 20;

// Owns one C runtime stream and, when one was set, its buffer. Closing flushes; a stream
// whose buffered bytes could not be written reports the failure from close().
class File {
public:
    File() = default;
    explicit File(std::FILE* stream) : stream_(stream) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    std::FILE* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

    // Gives the stream a buffer of `size` bytes; only before its first read or write. When the
    // runtime refuses, the stream keeps its own buffer.
    void setBuffer(std::size_t size);
    // No runtime buffer at all: every read and write goes straight between the caller's
    // memory and the file system, one call each. Only before the first read or write.
    void setUnbuffered();
    // False when the buffered bytes could not be written or the runtime failed to close.
    // Closing a closed (or never opened) file returns true.
    bool close();

private:
    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_;
};

// The name goes to the C runtime unchanged (ANSI code page on Windows, UTF-8 on the host).
File openAnsiName(const AnsiString& name, const char* mode);
// The one way to open a file by its full UTF-16 name: _wfopen on Windows, UTF-8 on the host.
File openUnicodeName(const UnicodeString& name, const char* mode);
// The name with every double quote removed, as callers often pass quoted paths.
UnicodeString withoutQuotes(const UnicodeString& name);

}  // namespace payloadfiles
