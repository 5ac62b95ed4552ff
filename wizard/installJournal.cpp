// What an installation run changed, so that a failed run can put the machine back as it was.
#include "wizard/installJournal.h"
#include "wizard/entryStep.h"
#include "language/stringRes.h"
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
    if (exists(file)) return;
    for (const UnicodeString& f : createdFiles_)
        if (SameText(f, file)) return;
    createdFiles_.push_back(file);
}

bool InstallJournal::fail(DWORD error)
{
    lastError_ = error != 0 ? error : ERROR_GEN_FAILURE;
    return false;
}

bool InstallJournal::startRecord(const UnicodeString& file)
{
    const UnicodeString folder = ExtractFilePath(file);
    if (record_.isStarted()) return SameText(folder, recordFolder_) || mayRecordOutsideFolder(file) || fail(ERROR_INVALID_NAME);
    recordFolder_ = folder;
    if (record_.start(folder)) return true;
    recordFolder_ = UnicodeString();
    return fail(record_.lastError());
}

bool InstallJournal::startRecordIn(const UnicodeString& folder)
{
    lastError_ = 0;
    return record_.isStarted() || startRecord(IncludeTrailingPathDelimiter(folder) + setupJournalName);
}

// A file in the record's folder by its name, the product's link by its full path.
UnicodeString InstallJournal::recordName(const UnicodeString& file) const
{
    if (SameText(ExtractFilePath(file), recordFolder_)) return ExtractFileName(file);
    return file;
}

bool InstallJournal::willCreateTemporary(const UnicodeString& file)
{
    lastError_ = 0;
    if (!startRecord(file)) return false;
    const UnicodeString name = recordName(file);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The announcement goes first: a run killed before its identity is recorded leaves an
    // empty file made after that time, which the next run may take for its own.
    if (!record_.announceTemporary(name, (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime))
        return fail(record_.lastError());
    if (DWORD error = setupStep(_D("make temporary"), file)) return fail(error);
    // Never over an existing file: one of that name is not the run's.
    unique_hfile made(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!made) return fail(GetLastError());
    temporaries_.push_back(file);
    FileIdentity identity;
    if (!handleIdentity(made.get(), identity)) return fail(GetLastError());
    temporaryIdentities_.push_back(identity);
    if (!record_.temporaryMade(name, identity)) return fail(record_.lastError());
    return true;
}

InstallJournal::Aside InstallJournal::moveAside(const UnicodeString& file) { return keep(file, false); }

InstallJournal::Aside InstallJournal::keepBackup(const UnicodeString& file) { return keep(file, true); }

InstallJournal::Aside InstallJournal::keep(const UnicodeString& file, bool asLink)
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
    lastError_ = 0;
    Moved moved{file, freeAsideName(file), {}, plainFileIdentity(file)};
    if (moved.aside.IsEmpty() || !plainFileStamp(file, moved.stamp) || !moved.identity.known()) return Aside::leftInPlace;
    // The record names it before the link or the rename: a run killed in between leaves a
    // line whose file is not there, which nobody acts on.
    if (!startRecord(file) ||
        (!record_.moved({recordName(file), recordName(moved.aside), moved.stamp, moved.identity}) &&
         !fail(record_.lastError())))
        return isDiskFull(lastError_) ? Aside::diskFull : Aside::notRecorded;
    // A second name keeps the old file in place; no replacing: whatever took the name
    // meanwhile stays. A volume without hard links gets the rename.
    bool kept = asLink && setupStep(_D("link backup"), file) == 0 &&
                CreateHardLinkW(moved.aside.c_str(), file.c_str(), nullptr);
    // A rename leaves the old file under the backup's name only: its line goes first.
    if (!kept && !record_.flush(L"backup by rename")) {
        fail(record_.lastError());
        return isDiskFull(lastError_) ? Aside::diskFull : Aside::notRecorded;
    }
    if (!kept && (setupStep(_D("move aside"), file) != 0 ||
                  !MoveFileExW(file.c_str(), moved.aside.c_str(), MOVEFILE_WRITE_THROUGH)))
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

namespace {
// Puts a backup back: a second name of the file still in place just goes; otherwise the
// backup is moved over what is there, in one step.
bool putBack(const UnicodeString& aside, const UnicodeString& file, const FileIdentity& identity)
{
    if (identity.known() && plainFileIdentity(file) == identity)
        return setupStep(_D("delete backup"), aside) == 0 && DeleteFileW(aside.c_str()) != FALSE;
    return setupStep(_D("put back"), file) == 0 && renameReplacing(aside, file);
}

// The file that a temporary "<file>.new" or "<file>.<n>.new" stands in for; empty for others.
UnicodeString standsFor(const UnicodeString& temporary)
{
    if (temporary.Length() <= 4 || !SameText(temporary.SubString(temporary.Length() - 3, 4), _D(".new")))
        return UnicodeString();
    UnicodeString file = temporary.SubString(1, temporary.Length() - 4);
    const int dot = file.LastDelimiter(_D("."));
    if (dot > 0 && dot < file.Length()) {
        bool digits = true;
        for (int i = dot + 1; i <= file.Length(); ++i) digits = digits && file[i] >= _D('0') && file[i] <= _D('9');
        if (digits) file = file.SubString(1, dot - 1);
    }
    return file;
}
}  // namespace

bool InstallJournal::restore(const UnicodeString& file)
{
    auto it = std::find_if(movedAside_.begin(), movedAside_.end(), [&file](const Moved& m) { return m.file == file; });
    if (it == movedAside_.end() || !putBack(it->aside, file, it->identity)) return false;
    movedAside_.erase(it);
    return true;
}

bool InstallJournal::replaceFile(const UnicodeString& file, const Writer& write)
{
    const UnicodeString temporary = prepareReplacement(file);
    if (temporary.IsEmpty()) return false;
    if (!write(temporary)) return fail(GetLastError());
    return completeReplacement(file, temporary);
}

UnicodeString InstallJournal::prepareReplacement(const UnicodeString& file)
{
    lastError_ = 0;
    UnicodeString temporary = file + _D(".new");
    for (int i = 1; exists(temporary) && i < 100; ++i) temporary = file + _D(".") + UnicodeString(i) + _D(".new");
    if (!willCreateTemporary(temporary)) return UnicodeString();
    return temporary;
}

bool InstallJournal::completeReplacement(const UnicodeString& file, const UnicodeString& temporary)
{
    lastError_ = 0;
    // Only a temporary that this run made and recorded takes the installed name.
    auto made = std::find(temporaries_.begin(), temporaries_.end(), temporary);
    if (made == temporaries_.end()) return fail(ERROR_INVALID_PARAMETER);
    const FileIdentity identity = temporaryIdentities_[made - temporaries_.begin()];
    {
        // All of it on the disk before its name is the installed one.
        unique_hfile written(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!written) return fail(GetLastError());
        if (!FlushFileBuffers(written.get())) return fail(GetLastError());
    }
    willCreate(file);
    // From here the old file lives under its backup's name only.
    if (record_.backupUnflushed() && !record_.flush(L"replace")) return fail(record_.lastError());
    if (DWORD error = setupStep(_D("replace"), file)) return fail(error);
    if (!renameReplacing(temporary, file)) return fail(GetLastError());
    placed_.push_back({file, identity});
    return true;
}

bool InstallJournal::recordEntry(const UnicodeString& snapshot)
{
    lastError_ = 0;
    if (!record_.isStarted()) return fail(ERROR_INVALID_HANDLE);
    return record_.entry(snapshot) || fail(record_.lastError());
}

bool InstallJournal::flush(const wchar_t* phase)
{
    lastError_ = 0;
    return !record_.isStarted() || record_.flush(phase) || fail(record_.lastError());
}

std::vector<UnicodeString> InstallJournal::commit()
{
    // From here on the backups are leftovers, never to be put back, whatever stops us.
    // A record that cannot say so goes first: a kill while the backups go must not leave a
    // record that would put the rest of them back over the new installation.
    if (!record_.committed()) record_.remove();
    std::vector<UnicodeString> stayed;
    std::vector<UnicodeString> leftovers;
    for (size_t i = 0; i < temporaries_.size(); ++i)
        if (plainFileIdentity(temporaries_[i]) == temporaryIdentities_[i]) leftovers.push_back(temporaries_[i]);
    for (const Moved& m : movedAside_) {
        FileStamp now;
        if (plainFileStamp(m.aside, now) && now == m.stamp && plainFileIdentity(m.aside) == m.identity)
            leftovers.push_back(m.aside);
    }
    for (const UnicodeString& file : leftovers) {
        if (!isFile(file) || (setupStep(_D("delete leftover"), file) == 0 && DeleteFileW(file.c_str()))) continue;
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
    std::vector<UnicodeString> created;
    for (size_t i = 0; i < temporaries_.size(); ++i)
        if (plainFileIdentity(temporaries_[i]) == temporaryIdentities_[i]) created.push_back(temporaries_[i]);
    for (const UnicodeString& file : createdFiles_) {
        // A new file that a replacement put there goes only while it is that file.
        auto placed = std::find_if(placed_.begin(), placed_.end(), [&file](const Placed& p) { return p.file == file; });
        if (placed == placed_.end() || plainFileIdentity(file) == placed->identity) created.push_back(file);
    }
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        if (!isFile(*it)) continue;
        SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
        bool gone = setupStep(_D("undo"), *it) == 0 && DeleteFileW(it->c_str()) != FALSE;
        steps.push_back({gone ? UndoStep::removed : UndoStep::failed, *it});
    }
    bool allBack = true;
    for (auto it = movedAside_.rbegin(); it != movedAside_.rend(); ++it) {
        bool back = putBack(it->aside, it->file, it->identity);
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

UnicodeString damagedJournalNotice(const UnicodeString& keptAs) { return stringResList[idJournalDamaged] + keptAs; }

bool recoverInterruptedRun(const UnicodeString& folder, UnicodeString& problem, UnicodeString* damagedKeptAs)
{
    SetupJournalRecord record;
    const UnicodeString base = IncludeTrailingPathDelimiter(folder);
    switch (readSetupJournal(folder, record)) {
    case JournalRead::none: return true;
    case JournalRead::damaged: {
        // Nothing in it can be trusted: the run goes on as one that finds no record, which
        // leaves every ".old" and every temporary's name to the user.
        const UnicodeString kept = keepDamagedJournal(folder);
        if (kept.IsEmpty()) {
            problem = base + setupJournalName;
            return false;
        }
        if (damagedKeptAs) *damagedKeptAs = kept;
        return true;
    }
    case JournalRead::read: break;
    }
    auto failed = [&problem](const UnicodeString& path) {
        problem = path;
        return false;
    };
    // The entry first: a failure here leaves everything else as the killed run left it.
    // Only while it still names this folder (or has no location yet): another
    // installation's entry, or one that the user removed, stays as it is.
    EntrySnapshot entry;
    if (!record.committed && !record.entryBefore.IsEmpty() && parseEntrySnapshot(record.entryBefore, entry) &&
        restoreEntry(entry, folder) == EntryRestore::failed)
        return failed(entryKeyName(entry.scope));
    std::vector<UnicodeString> backedUp;
    for (const SetupJournalRecord::Moved& m : record.moved) {
        backedUp.push_back(journalPath(folder, m.name));
        if (!isRecordedAside(folder, m)) continue;
        const UnicodeString aside = journalPath(folder, m.asideName), file = journalPath(folder, m.name);
        // Back over what the killed run wrote; a folder there now is not that run's.
        bool done = record.committed ? setupStep(_D("delete backup"), aside) == 0 && DeleteFileW(aside.c_str()) != FALSE
                                     : !DirectoryExists(file) && putBack(aside, file, m.identity);
        if (!done) return failed(aside);
    }
    for (const SetupJournalRecord::Temporary& t : record.temporaries) {
        const UnicodeString path = journalPath(folder, t.name);
        if (isRecordedTemporary(folder, t) && (setupStep(_D("delete temporary"), path) != 0 || !DeleteFileW(path.c_str())))
            return failed(path);
        // A new file that an incomplete run put in place of none goes with it, while it is
        // still that very file.
        const UnicodeString file = standsFor(path);
        if (record.committed || file.IsEmpty() || !t.identity.known() || plainFileIdentity(file) != t.identity) continue;
        bool hadBackup = false;
        for (const UnicodeString& b : backedUp) hadBackup = hadBackup || SameText(b, file);
        if (!hadBackup && (setupStep(_D("undo"), file) != 0 || !DeleteFileW(file.c_str()))) return failed(file);
    }
    if (setupStep(_D("remove record"), base + setupJournalName) != 0 ||
        !DeleteFileW((base + setupJournalName).c_str()))
        return failed(base + setupJournalName);
    return true;
}
