// File functions of the build host (POSIX), for the host tools.
#include "SysUtils.h"

#include <filesystem>
#include <system_error>
#include <cstring>

namespace fs = std::filesystem;

namespace {
// Goes through UTF-8 so that names beyond ASCII reach the file system intact.
fs::path toPath(const UnicodeString& name) { return fs::u8path(name.toUtf8()); }
}  // namespace

TFormatSettings TFormatSettings::Create() { return TFormatSettings(); }
TFormatSettings FormatSettings = TFormatSettings::Create();

bool FileExists(const UnicodeString& fileName)
{
    std::error_code ec;
    // The error_code overload answers false for a missing or unreachable path instead of throwing;
    // a folder gives false too.
    return fs::is_regular_file(toPath(fileName), ec);
}

bool DirectoryExists(const UnicodeString& directory)
{
    std::error_code ec;
    return fs::is_directory(toPath(directory), ec);
}

bool ForceDirectories(const UnicodeString& directory)
{
    if (directory.IsEmpty()) return false;
    std::error_code ec;
    fs::create_directories(toPath(directory), ec);
    // Asks for the folder itself, because create_directories returns false when it already
    // existed.
    return DirectoryExists(directory);
}

bool DeleteFile(const UnicodeString& fileName)
{
    std::error_code ec;
    return fs::remove(toPath(fileName), ec);
}

bool CreateDir(const UnicodeString& directory)
{
    std::error_code ec;
    // Creates only the last folder: false if it already exists or its parent is missing.
    return fs::create_directory(toPath(directory), ec);
}

bool RemoveDir(const UnicodeString& directory)
{
    std::error_code ec;
    // The check keeps remove from deleting a plain file. A folder that still has entries makes
    // remove fail.
    return DirectoryExists(directory) && fs::remove(toPath(directory), ec);
}

UnicodeString ExpandFileName(const UnicodeString& fileName)
{
    std::error_code ec;
    // "." and ".." are resolved in the text alone, so the file need not exist and symbolic links
    // are not followed.
    return UnicodeString::fromUtf8(fs::absolute(toPath(fileName), ec).lexically_normal().u8string());
}

UnicodeString GetCurrentDir()
{
    std::error_code ec;
    return UnicodeString::fromUtf8(fs::current_path(ec).u8string());
}

int ParamCount() { return 0; }
UnicodeString ParamStr(int) { return UnicodeString(); }

// The code is an errno value on this platform.
UnicodeString SysErrorMessage(unsigned errorCode) { return UnicodeString(std::strerror(static_cast<int>(errorCode))); }
