// A file that a run rewrites after the payload (a link, "unInstall.ini"), as it was before:
// what a cancelled or failed run puts back.
#pragma once

#include "UString.h"

#include <windows.h>

#include <string>

class FileSnapshot {
public:
    // Reads `path` as it is now: no such file, a plain file (its bytes and attributes), or
    // something else (a folder, a link, too large to keep), which a restore leaves alone.
    explicit FileSnapshot(const UnicodeString& path);

    enum class Undo { nothing, removed, restored, failed };
    // The file as it was: removed when there was none, its old bytes and attributes back
    // when there was one.
    Undo restore() const;
    const UnicodeString& path() const { return path_; }

private:
    enum class Kind { absent, plain, other } kind_ = Kind::other;
    UnicodeString path_;
    std::string bytes_;
    DWORD attributes_ = 0;
};
