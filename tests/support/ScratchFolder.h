// Scratch folders of the Windows test programs: made fresh in the temporary folder, named for
// the test and this process, and removed with everything in them.
#pragma once

#include "SysUtils.h"
#include "winutil/folderEntries.h"

#include <windows.h>

#include <atomic>

namespace testfiles {

// A folder with everything in it; read-only files too. A link or junction inside is removed
// as a link: what it points to is not the test's to delete.
inline void removeTree(const UnicodeString& dir)
{
    const UnicodeString folder = IncludeTrailingPathDelimiter(dir);
    for (const FolderEntry& entry : FolderEntries(folder)) {
        const UnicodeString path = folder + entry.name;
        if (entry.isFolder() && !entry.isReparsePoint()) {
            removeTree(path);
        } else if (entry.isFolder()) {
            RemoveDirectoryW(path.c_str());
        } else {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    }
    RemoveDirectoryW(ExcludeTrailingPathDelimiter(dir).c_str());
}

namespace scratch_detail {
// "<temporary folder><name>\", emptied of what an earlier run left and created.
inline UnicodeString freshFolder(const UnicodeString& name)
{
    wchar_t temp[MAX_PATH + 1] = {}, full[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // The long form: the folder's path then matches what programs started in it report.
    const DWORD length = GetLongPathNameW(temp, full, MAX_PATH + 1);
    const UnicodeString folder = UnicodeString(length && length <= MAX_PATH ? full : temp) + name + _D("\\");
    removeTree(folder);
    ForceDirectories(folder);
    return folder;
}
inline UnicodeString processId() { return UnicodeString(static_cast<unsigned>(GetCurrentProcessId())); }
}  // namespace scratch_detail

// A new folder in the temporary folder, named for the test and this process; ends in "\".
// The caller removes it (removeTree): for fixtures whose TearDown decides when.
inline UnicodeString scratchFolder(const UnicodeString& purpose)
{
    return scratch_detail::freshFolder(purpose + _D(" ") + scratch_detail::processId());
}

// A scratch folder that belongs to a scope, "<purpose>-<process id>-<running number>\": each
// one its own, so two alive at once never meet; removed with everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const UnicodeString& purpose)
        : path_(scratch_detail::freshFolder(purpose + _D("-") + scratch_detail::processId() + _D("-") +
                                            UnicodeString(++serial())))
    {
    }
    ~ScratchFolder() { removeTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Ends in "\".
    const UnicodeString& path() const { return path_; }
    UnicodeString operator/(const UnicodeString& name) const { return path_ + name; }

private:
    static std::atomic<int>& serial()
    {
        static std::atomic<int> count{0};
        return count;
    }

    UnicodeString path_;
};

}  // namespace testfiles
