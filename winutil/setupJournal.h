// The record that an installation run keeps in the program folder of the backups it keeps
// of the files it replaces and the temporaries it writes: what tells a killed run's
// leftovers from the user's own files of the same names, for the next run and for the
// uninstaller.
//
// When the record reaches the disk: each line is handed to the system as it is written,
// and a line the system has survives a kill of the run (it sits in the system's cache,
// not in the run). What a flush adds is the disk itself, against a machine that stops;
// and a flush costs the more the more the run wrote just before it. So the record is
// flushed per phase, not per line, each time before a step that a lost line would leave
// the user's files or entry without their record:
//  1. once the list of backups is written, before the first rename (from then on an old
//     file may live under its backup's name only);
//  2. after the installed-programs entry's line, before the entry is changed;
//  3. after the commit's line, before the first backup is deleted;
// and before a backup made by a rename (a volume without hard links) when its line has
// not reached the disk yet. Lines of temporaries are never waited for: a temporary whose
// line is lost is a stray file, never the user's only copy of anything.
#pragma once

#include "UString.h"
#include "WinHandle.h"

#include <windows.h>

#include <functional>
#include <vector>

// The record's file name, in the program folder.
extern const wchar_t* const setupJournalName;
// What a record that cannot be read is renamed to (then ".damaged.1", ".damaged.2", ...).
extern const wchar_t* const damagedJournalSuffix;

// Size and last-write time of a plain file: a rename keeps both, so a moved-aside copy
// still shows what was recorded before the rename.
struct FileStamp {
    unsigned long long size = 0;
    unsigned long long writeTime = 0;
    bool operator==(const FileStamp& o) const { return size == o.size && writeTime == o.writeTime; }
};
// False for a folder, a link or junction (any reparse point), or no such file.
bool plainFileStamp(const UnicodeString& path, FileStamp& stamp);

// The volume's serial number and the file's index on it: the same for every name of one
// file (a rename, a hard link), never the same for another file on that volume.
struct FileIdentity {
    unsigned long long volume = 0;
    unsigned long long index = 0;
    bool known() const { return volume != 0 || index != 0; }
    bool operator==(const FileIdentity& o) const { return known() && volume == o.volume && index == o.index; }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
bool handleIdentity(HANDLE file, FileIdentity& identity);
// Of a plain file (no folder, no reparse point); an unknown identity otherwise.
FileIdentity plainFileIdentity(const UnicodeString& path);

struct SetupJournalRecord {
    // A file the run replaces, kept under a second name: a hard link made before its new
    // copy is moved over it, or (where the volume has no hard links) the file renamed.
    struct Moved {
        UnicodeString name;       // the installed file: a name in the folder, or a link's full path
        UnicodeString asideName;  // the backup's name (same form): name + ".old" or ".<n>.old"
        FileStamp stamp;          // its size and time when it was recorded
        FileIdentity identity;    // the old file's identity (unknown in lines of a rename)
    };
    // A temporary (".zip", ".new"): announced before it is made, then recorded with its
    // identity, taken from the handle that created it empty.
    struct Temporary {
        UnicodeString name;
        unsigned long long announced = 0;  // the system time of the announcement
        FileIdentity identity;             // unknown: the run was killed before it was recorded
    };
    std::vector<Moved> moved;
    std::vector<Temporary> temporaries;
    // The installed-programs entry as it was before the run changed it: the one-line
    // snapshot (wizard/entryStep.h), of this product's own key only; empty when the run
    // did not reach the entry.
    UnicodeString entryBefore;
    bool committed = false;  // the run completed: backups are only leftovers
};

enum class JournalRead {
    none,     // there is no record
    read,     // a record of ours, read
    damaged,  // a file or folder of that name that is no record of ours, or cannot be read
};
// Reads the record in `folder`. An empty one (a run killed before its first line) names
// nothing. Every line carries its checksum; a last line that is torn
// or fails it is left out (a run killed while writing it never did the step it announced).
// Lines that name anything but this product's files, their backups and temporaries (in
// the folder, or the product's links) are left out too, so that a planted record cannot
// point anywhere else.
JournalRead readSetupJournal(const UnicodeString& folder, SetupJournalRecord& record);

// Renames a damaged record out of the way, to the first free name of
// "vantrelDLSetup.journal.damaged", ".damaged.1", ...; its new full path, or empty when it
// could not be renamed.
UnicodeString keepDamagedJournal(const UnicodeString& folder);
// One of the links a run makes: "vantrelDL.lnk" on either desktop, "vantrelDL.lnk" or
// "uninstall.lnk" in the product's start-menu folder of either scope. The only files
// outside the program folder that a record may name.
bool isProductLinkPath(const UnicodeString& path);

// A product's link or a temporary beside one: what a record in the program folder may
// name by its full path.
bool mayRecordOutsideFolder(const UnicodeString& path);

// The full path of a name in a record of `folder`.
UnicodeString journalPath(const UnicodeString& folder, const UnicodeString& name);

// True when the backup is still the very file that was recorded: a plain file of the
// recorded size and time (and identity, when recorded). Anything else of that name is the
// user's.
bool isRecordedAside(const UnicodeString& folder, const SetupJournalRecord::Moved& moved);
// True when the temporary is still the file the run made: of the recorded identity, or,
// when the run was killed before it recorded one, an empty plain file made after the
// announcement.
bool isRecordedTemporary(const UnicodeString& folder, const SetupJournalRecord::Temporary& temporary);

// A full disk, as the file system reports it for a write, a new file or a new name.
bool isDiskFull(DWORD error);

// The key a record's entry line must name for the snapshot it holds: this product's own
// entry ("HKEY_CURRENT_USER\\Software\\...\\Uninstall\\<code>", or HKEY_LOCAL_MACHINE for a
// snapshot of all users, whose text begins "entry m "). Empty for any other text.
UnicodeString entryKeyFor(const UnicodeString& snapshot);

// Appends to a new record. Each line is written before the step it announces; it reaches
// the disk at the flushes that the rule above names. Every failing call leaves its cause
// in lastError().
class SetupJournalWriter {
public:
    // Starts a new record in `folder` (an existing one must have been dealt with: it is
    // never overwritten). False when it cannot be created.
    bool start(const UnicodeString& folder);
    bool isStarted() const { return static_cast<bool>(file_); }
    bool moved(const SetupJournalRecord::Moved& moved);
    bool announceTemporary(const UnicodeString& name, unsigned long long now);
    bool temporaryMade(const UnicodeString& name, const FileIdentity& identity);
    // The entry's snapshot before the run changes the entry; flushed at once.
    bool entry(const UnicodeString& snapshot);
    // Marks the run complete; flushed at once.
    bool committed();
    // Brings what was written to the disk (traced with its number and duration); true
    // at once when nothing was written since the last flush.
    bool flush(const wchar_t* phase);
    // True when a backup's line has not reached the disk yet.
    bool backupUnflushed() const { return backupUnflushed_; }
    // Closes and deletes the record: the run's changes are all settled.
    void remove();
    DWORD lastError() const { return error_; }

private:
    bool line(const UnicodeString& text);
    UnicodeString path_;
    unique_hfile file_;
    DWORD error_ = 0;
    bool unflushed_ = false;
    bool backupUnflushed_ = false;
    int flushes_ = 0;
};

// A test's hook before each step that changes the disk (each record line, each new file,
// link, move and deletion of a run): it may end the run there, as a kill would, by
// throwing, or make the step fail with the error it returns (0: the step goes on).
using SetupStepSeam = std::function<DWORD(const UnicodeString& step, const UnicodeString& path)>;
SetupStepSeam& setupStepSeam();
// 0, or the error that the seam makes the step fail with (also left as the last error).
DWORD setupStep(const UnicodeString& step, const UnicodeString& path);

// The uninstaller's part: deletes what a killed run's record names and still provably is
// that run's (its backups and temporaries), then the record, when nothing it names is
// left. Returns the recorded files that could not be deleted. A damaged record never
// stops the removal: it is kept as ".damaged", and `damagedKeptAs` names it then.
// A backup of the identity `later` (the running uninstaller's own file: a second name of
// it cannot go while it runs) is left, with the record, for a call after it has ended,
// which passes `onlyLater` to delete no other file (and the record once nothing else
// that it names is left).
std::vector<UnicodeString> removeSetupLeftovers(const UnicodeString& folder, UnicodeString& damagedKeptAs,
                                                const FileIdentity& later = FileIdentity(), bool onlyLater = false);
