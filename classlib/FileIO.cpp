// Whole-file reads and writes by full UTF-16 name (Windows) or UTF-8 name (host).
#include "Classes.h"

#include <cstdio>
#include <memory>

namespace fileio {

namespace {
// unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const UnicodeString& name, bool forWriting)
{
#ifdef _WIN32
    return FilePtr(_wfopen(name.c_str(), forWriting ? L"wb" : L"rb"));
#else
    return FilePtr(std::fopen(name.toUtf8().c_str(), forWriting ? "wb" : "rb"));
#endif
}
}  // namespace

bool readAll(const UnicodeString& fileName, std::string& bytes)
{
    FilePtr f = openFile(fileName, false);
    if (!f) return false;
    // Cleared only once the file is open: a failed open leaves the caller's bytes untouched.
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, n);
    // fread returns 0 both at the end and on an error; after an error, bytes keeps the part
    // already read.
    return !std::ferror(f.get());
}

bool writeAll(const UnicodeString& fileName, const std::string& bytes)
{
    FilePtr f = openFile(fileName, true);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Closing flushes buffered data, so its result counts too. It stands before && to run even
    // after a short write, and release() keeps the deleter from closing twice.
    return std::fclose(f.release()) == 0 && ok;
}

}  // namespace fileio
