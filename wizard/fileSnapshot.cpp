// A file as it was before a run rewrote it.
#include "wizard/fileSnapshot.h"

#include "Classes.h"
#include "WinHandle.h"

namespace {
// Links and description files are small; anything larger is not ours to keep in memory.
constexpr unsigned long long largestKept = 16ull * 1024 * 1024;
}  // namespace

FileSnapshot::FileSnapshot(const UnicodeString& path) : path_(path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) kind_ = Kind::absent;
        return;
    }
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return;
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size > largestKept || !fileio::readAll(path, bytes_)) return;
    attributes_ = data.dwFileAttributes;
    kind_ = Kind::plain;
}

FileSnapshot::Undo FileSnapshot::restore() const
{
    const DWORD now = GetFileAttributesW(path_.c_str());
    switch (kind_) {
    case Kind::other: return Undo::nothing;
    case Kind::absent:
        if (now == INVALID_FILE_ATTRIBUTES) return Undo::nothing;
        if (now & FILE_ATTRIBUTE_DIRECTORY) return Undo::nothing;  // not the run's
        SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileW(path_.c_str()) ? Undo::removed : Undo::failed;
    case Kind::plain: break;
    }
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return Undo::failed;
    // The old bytes go under a name of their own and then over the run's file in one step,
    // so that the name never holds a part of either.
    UnicodeString aside = path_ + _D(".undo");
    for (int i = 1; GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES && i < 100; ++i)
        aside = path_ + _D(".") + UnicodeString(i) + _D(".undo");  // a file of the user's stays
    if (GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES) return Undo::failed;
    if (!fileio::writeAll(aside, bytes_)) {
        DeleteFileW(aside.c_str());
        return Undo::failed;
    }
    if (now != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(aside.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(aside.c_str());
        return Undo::failed;
    }
    SetFileAttributesW(path_.c_str(), attributes_);
    return Undo::restored;
}
