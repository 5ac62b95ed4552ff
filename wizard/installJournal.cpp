// What an installation run changed, so that a failed run can put the machine back as it was.
#include "wizard/installJournal.h"

#include "SysUtils.h"
#include "WinHandle.h"

#include <windows.h>

#include <algorithm>

namespace {

bool exists(const UnicodeString& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder in the place of a file is not the run's: it stays.
bool isFile(const UnicodeString& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Write-through, so that after a power loss the rename is either done or not.
bool renameReplacing(const UnicodeString& from, const UnicodeString& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool isSharingError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

}  // namespace

UnicodeString movedAsideName(const UnicodeString& file) { return file + movedAsideSuffix; }

bool InstallJournal::createFolders(const UnicodeString& folder)
{
    UnicodeString path = ExcludeTrailingPathDelimiter(folder);
    if (path.IsEmpty()) return false;
    // The missing folders from the deepest up to the first that exists ...
    std::vector<UnicodeString> missing;
    while (!DirectoryExists(path)) {
        missing.push_back(path);
        UnicodeString parent = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
        if (parent.IsEmpty() || parent == path) break;
        path = parent;
    }
    // ... are made from the top down.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (CreateDirectoryW(it->c_str(), nullptr)) {
            createdFolders_.push_back(*it);
        } else if (!DirectoryExists(*it)) {
            return false;
        }
    }
    return DirectoryExists(folder);
}

void InstallJournal::willCreate(const UnicodeString& file)
{
    if (!exists(file)) createdFiles_.push_back(file);
}

void InstallJournal::willCreateTemporary(const UnicodeString& file) { temporaries_.push_back(file); }

InstallJournal::Aside InstallJournal::moveAside(const UnicodeString& file)
{
    DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Aside::absent;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return Aside::leftInPlace;
    {
        // Opening it alone for writing fails while any program holds it open (a running
        // program or a loaded library included).
        unique_hfile alone(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!alone) return isSharingError(GetLastError()) ? Aside::inUse : Aside::leftInPlace;
    }
    if (!renameReplacing(file, movedAsideName(file)))
        return isSharingError(GetLastError()) ? Aside::inUse : Aside::leftInPlace;
    movedAside_.push_back(file);
    return Aside::movedAside;
}

bool InstallJournal::restore(const UnicodeString& file)
{
    auto it = std::find(movedAside_.begin(), movedAside_.end(), file);
    if (it == movedAside_.end() || !renameReplacing(movedAsideName(file), file)) return false;
    movedAside_.erase(it);
    return true;
}

std::vector<UnicodeString> InstallJournal::commit()
{
    std::vector<UnicodeString> stayed;
    std::vector<UnicodeString> leftovers = temporaries_;
    for (const UnicodeString& file : movedAside_) leftovers.push_back(movedAsideName(file));
    for (const UnicodeString& file : leftovers) {
        if (!isFile(file) || DeleteFileW(file.c_str())) continue;
        // A copy that a running program still uses goes when Windows restarts.
        MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        stayed.push_back(file);
    }
    *this = InstallJournal();
    return stayed;
}

std::vector<InstallJournal::UndoStep> InstallJournal::rollback()
{
    std::vector<UndoStep> steps;
    std::vector<UnicodeString> created = temporaries_;
    created.insert(created.end(), createdFiles_.begin(), createdFiles_.end());
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        if (!isFile(*it)) continue;
        SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
        bool gone = DeleteFileW(it->c_str()) != FALSE;
        steps.push_back({gone ? UndoStep::removed : UndoStep::failed, *it});
    }
    for (auto it = movedAside_.rbegin(); it != movedAside_.rend(); ++it) {
        bool back = renameReplacing(movedAsideName(*it), *it);
        steps.push_back({back ? UndoStep::restored : UndoStep::failed, *it});
    }
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) {
        // Only an empty folder goes: whatever someone else put there meanwhile stays.
        if (RemoveDirectoryW(it->c_str())) steps.push_back({UndoStep::removed, *it});
    }
    *this = InstallJournal();
    return steps;
}

void restoreInterruptedRun(const UnicodeString& folder, const std::vector<UnicodeString>& names)
{
    for (const UnicodeString& name : names) {
        UnicodeString file = IncludeTrailingPathDelimiter(folder) + name;
        if (exists(movedAsideName(file))) renameReplacing(movedAsideName(file), file);
    }
}
