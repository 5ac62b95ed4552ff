// Opening the payload code's files by 8-bit or UTF-16 name, and the owning stream handle.
#include "payload/payloadFiles.h"

#include <new>
#include <utility>

namespace payloadfiles {

File::File(File&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), buffer_(std::move(other.buffer_))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        stream_ = std::exchange(other.stream_, nullptr);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

void File::setBuffer(std::size_t size)
{
    if (!stream_) return;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (buffer && std::setvbuf(stream_, buffer.get(), _IOFBF, size) == 0) buffer_ = std::move(buffer);
}

void File::setUnbuffered()
{
    if (stream_ && std::setvbuf(stream_, nullptr, _IONBF, 0) == 0) buffer_.reset();
}

bool File::close()
{
    if (!stream_) return true;
    std::FILE* stream = std::exchange(stream_, nullptr);
    // fclose flushes first; its result covers the bytes still in the buffer. The buffer
    // must outlive the stream, so it goes only after fclose.
    bool ok = std::fclose(stream) == 0;
    buffer_.reset();
    return ok;
}

File openAnsiName(const AnsiString& name, const char* mode)
{
    return File(std::fopen(name.c_str(), mode));
}

File openUnicodeName(const UnicodeString& name, const char* mode)
{
#ifdef _WIN32
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
    return File(_wfopen(name.c_str(), wideMode.c_str()));
#else
    return File(std::fopen(name.toUtf8().c_str(), mode));
#endif
}

UnicodeString withoutQuotes(const UnicodeString& name)
{
    WideStdString text = name.str();
    WideStdString kept;
    kept.reserve(text.size());
    for (WideChar c : text) {
        if (c != WideChar('"')) kept += c;
    }
    return UnicodeString(std::move(kept));
}

}  // namespace payloadfiles
