// What an installation run changed, so that a failed run can put the machine back as it was.
#include "wizard/installJournal.h"
#include "winutil/privateFolder.h"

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

namespace {
// A moved-aside name that nothing holds yet: a file or folder of the usual name is the
// user's and is never replaced.
UnicodeString freeAsideName(const UnicodeString& file)
{
    UnicodeString name = movedAsideName(file);
    for (int i = 1; exists(name) && i < 100; ++i) name = file + _D(".") + UnicodeString(i) + movedAsideSuffix;
    return exists(name) ? UnicodeString() : name;
}
}  // namespace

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
    const UnicodeString profile = perUser_ ? userProfileFolder() : UnicodeString();
    bool privateMade = false;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const bool makePrivate = perUser_ && !privateMade && needsPrivateFolder(*it, profile);
        privateMade = privateMade || makePrivate;
        if (createFolderLevel(*it, makePrivate)) {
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

bool InstallJournal::startRecord(const UnicodeString& file)
{
    const UnicodeString folder = ExtractFilePath(file);
    if (record_.isStarted()) return SameText(folder, recordFolder_);
    recordFolder_ = folder;
    return record_.start(folder);
}

bool InstallJournal::willCreateTemporary(const UnicodeString& file)
{
    if (!startRecord(file) || !record_.temporary(ExtractFileName(file))) return false;
    temporaries_.push_back(file);
    return true;
}

InstallJournal::Aside InstallJournal::moveAside(const UnicodeString& file)
{
    DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Aside::absent;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return Aside::leftInPlace;
    {
        // Opening it alone for writing fails while any program holds it open (a running
        // program or a loaded library included).
        unique_hfile alone(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!alone) return isSharingError(GetLastError()) ? Aside::inUse : Aside::leftInPlace;
    }
    Moved moved{file, freeAsideName(file), {}};
    if (moved.aside.IsEmpty() || !plainFileStamp(file, moved.stamp)) return Aside::leftInPlace;
    // The record names it before it moves: a run killed in between leaves a line whose
    // file is not there, which nobody acts on.
    if (!startRecord(file) || !record_.moved({ExtractFileName(file), ExtractFileName(moved.aside), moved.stamp}))
        return Aside::notRecorded;
    // No replacing: whatever took the name meanwhile stays.
    if (!MoveFileExW(file.c_str(), moved.aside.c_str(), MOVEFILE_WRITE_THROUGH))
        return isSharingError(GetLastError()) ? Aside::inUse : Aside::leftInPlace;
    movedAside_.push_back(moved);
    return Aside::movedAside;
}

UnicodeString InstallJournal::movedAsideAs(const UnicodeString& file) const
{
    for (const Moved& m : movedAside_)
        if (m.file == file) return m.aside;
    return UnicodeString();
}

bool InstallJournal::restore(const UnicodeString& file)
{
    auto it = std::find_if(movedAside_.begin(), movedAside_.end(), [&file](const Moved& m) { return m.file == file; });
    if (it == movedAside_.end() || !renameReplacing(it->aside, file)) return false;
    movedAside_.erase(it);
    return true;
}

std::vector<UnicodeString> InstallJournal::commit()
{
    // From here on the copies are leftovers, never to be restored, whatever stops us.
    record_.committed();
    std::vector<UnicodeString> stayed;
    std::vector<UnicodeString> leftovers = temporaries_;
    for (const Moved& m : movedAside_) {
        FileStamp now;
        if (plainFileStamp(m.aside, now) && now == m.stamp) leftovers.push_back(m.aside);
    }
    for (const UnicodeString& file : leftovers) {
        if (!isFile(file) || DeleteFileW(file.c_str())) continue;
        // A copy that a running program still uses goes when Windows restarts.
        MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        stayed.push_back(file);
    }
    if (stayed.empty()) record_.remove();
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
    bool allBack = true;
    for (auto it = movedAside_.rbegin(); it != movedAside_.rend(); ++it) {
        bool back = renameReplacing(it->aside, it->file);
        allBack = allBack && back;
        steps.push_back({back ? UndoStep::restored : UndoStep::failed, it->file});
    }
    // The record goes before the folders, so that a folder the run made can go too.
    if (allBack) record_.remove();
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) {
        // Only an empty folder goes: whatever someone else put there meanwhile stays.
        if (RemoveDirectoryW(it->c_str())) steps.push_back({UndoStep::removed, *it});
    }
    *this = InstallJournal();
    return steps;
}

bool recoverInterruptedRun(const UnicodeString& folder, UnicodeString& problem)
{
    SetupJournalRecord record;
    const UnicodeString base = IncludeTrailingPathDelimiter(folder);
    switch (readSetupJournal(folder, record)) {
    case JournalRead::none: return true;
    case JournalRead::foreign: problem = base + setupJournalName; return false;
    case JournalRead::read: break;
    }
    for (const SetupJournalRecord::Moved& m : record.moved) {
        if (!isRecordedAside(folder, m)) continue;
        const UnicodeString aside = base + m.asideName, file = base + m.name;
        // Back over what the killed run wrote; a folder there now is not that run's.
        bool done = record.committed ? DeleteFileW(aside.c_str()) != FALSE
                                     : !DirectoryExists(file) && renameReplacing(aside, file);
        if (!done) {
            problem = aside;
            return false;
        }
    }
    FileStamp stamp;
    for (const UnicodeString& name : record.temporaries) {
        if (plainFileStamp(base + name, stamp) && !DeleteFileW((base + name).c_str())) {
            problem = base + name;
            return false;
        }
    }
    if (!DeleteFileW((base + setupJournalName).c_str())) {
        problem = base + setupJournalName;
        return false;
    }
    return true;
}
