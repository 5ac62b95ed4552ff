// What an installation run changed, so that a failed run can put the machine back as it was.
#pragma once

#include "UString.h"
#include "winutil/setupJournal.h"

#include <functional>
#include <vector>

// An installed file that a run replaces keeps its old copy under its name with this ending
// (or, when a file or folder of that name is there already, with ".1.old", ".2.old", ...):
// a second name of the file, or the file renamed; it is put back when the run fails.
constexpr const wchar_t* movedAsideSuffix = L".old";

// Records the folders a run creates, the files it creates, the backups of the files it
// replaces and the temporaries it writes. Backups and temporaries also go, each before its
// step, to a record on disk in the program folder (winutil/setupJournal.h), with the size,
// time and identity of each: only what that record names, and what still is the very file
// it names, is ever restored or deleted; any other "<name>.old" is the user's.
// The run ends it with commit() (success) or rollback() (failure); destroying it does
// neither, so that what a killed run leaves is what the next run finds (see
// recoverInterruptedRun) and what the uninstaller removes.
class InstallJournal {
public:
    // Creates `folder` and its missing parents one by one, remembering each one made. False
    // when the folder does not exist afterwards.
    bool createFolders(const UnicodeString& folder);
    // A per-user run: the highest folder level that createFolders makes outside the user's
    // profile gets a private access list (winutil/privateFolder.h).
    void setPerUser(bool perUser) { perUser_ = perUser; }
    // A file the run is about to write: removed by a rollback unless it existed before.
    void willCreate(const UnicodeString& file);
    // A temporary file the run is about to write: announced in the record, made empty (it
    // must not exist) and recorded with its identity, so that only this very file is ever
    // deleted as the run's; removed by a commit and by a rollback. False, with the cause in
    // lastError(), when it cannot be recorded or made (the run must not write it then).
    bool willCreateTemporary(const UnicodeString& file);

    enum class Aside {
        absent,       // there is no such file
        movedAside,   // kept as file + movedAsideSuffix (or a numbered name)
        leftInPlace,  // read-only, a folder, or not ours to rename: nothing was changed
        inUse,        // another program has it open: nothing was changed
        notRecorded,  // the record on disk could not be written: nothing was changed
        diskFull,     // the record could not be written for lack of space: nothing was changed
    };
    // Renames an existing file out of the way of its new copy, after making sure that no
    // other program holds it open (a new copy could then not be written or used). The
    // record names it before the rename; a file or folder of the moved-aside name stays.
    // For a file that is written again in place.
    Aside moveAside(const UnicodeString& file);
    // The same checks, but the file stays where it is and its backup is a second name of it
    // (a hard link): for a file that replaceFile() replaces, so that its name holds the
    // whole old file until the new one takes its place. Where the volume has no hard links
    // (FAT), the file is moved aside as by moveAside().
    Aside keepBackup(const UnicodeString& file);
    // Starts the record in `folder` (the program folder) unless it is started already:
    // before the backup of a link, which lies outside it. False, with the cause in
    // lastError(), when it cannot be made.
    bool startRecordIn(const UnicodeString& folder);
    // The name `file` was kept as by this run; empty when it was not.
    UnicodeString movedAsideAs(const UnicodeString& file) const;

    // Puts the backup of `file` back over whatever the run wrote there; for a file whose new
    // copy could not be written. False when there was none or it failed.
    bool restore(const UnicodeString& file);

    // Writes `file` without a gap: `write` fills the temporary "<file>.new" (".<n>.new" when
    // that name is taken), which willCreateTemporary() made; it is flushed and moved over
    // `file` in one step. At every moment `file` holds its whole old or its whole new
    // content. False, with the cause in lastError(), when any step fails; the temporary is
    // then the rollback's. `file` is in the program folder, or one of the product's links
    // (once the record is started in the program folder).
    using Writer = std::function<bool(const UnicodeString& temporary)>;
    bool replaceFile(const UnicodeString& file, const Writer& write);
    // replaceFile() in its two halves, for a caller that writes several temporaries at once:
    // prepareReplacement() names and makes the temporary (as willCreateTemporary(); empty,
    // with the cause in lastError(), when it cannot), completeReplacement() flushes the
    // written temporary and moves it over `file` in one step. The temporary must be closed.
    UnicodeString prepareReplacement(const UnicodeString& file);
    bool completeReplacement(const UnicodeString& file, const UnicodeString& temporary);
    // The installed-programs entry's one-line snapshot (wizard/entryStep.h) as it was before
    // the run changes it, recorded and on the disk before the change: a killed run's entry
    // is put back by the next run. False, with the cause in lastError(), when the record
    // has not been started in the program folder or cannot take it (the entry must not be
    // changed then).
    bool recordEntry(const UnicodeString& snapshot);
    // The record's lines so far onto the disk (see the rule in winutil/setupJournal.h);
    // true when there is no record yet.
    bool flush(const wchar_t* phase);
    // The system error of the last step that failed (0 when the writer gave none).
    DWORD lastError() const { return lastError_; }

    // Success: the record is marked complete, then the backups and the temporaries are
    // deleted, and the record with them. Returns the files that could not be deleted (they
    // go at the next restart; the record stays and names them for the uninstaller).
    std::vector<UnicodeString> commit();

    // One step of a rollback, for the progress memo.
    struct UndoStep {
        enum Kind { restored, removed, failed } kind;
        UnicodeString path;
    };
    // Failure: created files are deleted (newest first), backups put back and created
    // folders removed (deepest first; a folder that is not empty stays). The record goes
    // once everything is back; otherwise it stays for the next run to finish the job.
    std::vector<UndoStep> rollback();

private:
    bool startRecord(const UnicodeString& file);
    UnicodeString recordName(const UnicodeString& file) const;
    Aside keep(const UnicodeString& file, bool asLink);
    bool fail(DWORD error);

    struct Moved {
        UnicodeString file;   // the original name
        UnicodeString aside;  // the full backup name
        FileStamp stamp;
        FileIdentity identity;
    };
    struct Placed {
        UnicodeString file;  // a name that a replaceFile() gave its new content
        FileIdentity identity;
    };
    std::vector<UnicodeString> createdFolders_;
    std::vector<UnicodeString> createdFiles_;
    std::vector<UnicodeString> temporaries_;
    std::vector<FileIdentity> temporaryIdentities_;
    std::vector<Moved> movedAside_;
    std::vector<Placed> placed_;
    UnicodeString recordFolder_;
    bool perUser_ = false;
    SetupJournalWriter record_;
    DWORD lastError_ = 0;
};

// The usual moved-aside name of an installed file.
UnicodeString movedAsideName(const UnicodeString& file);

// What a run killed before its end left in `folder`, by its record: an incomplete run's
// backups are put back over what it wrote in their place and the new files it made are
// removed (the folder then holds the installation as it was before that run), its
// installed-programs entry is put back as it was (while it still names `folder`), a completed
// run's backups are deleted, and its temporaries go; then the record. Entries whose file
// is no longer the one recorded are the user's and stay. A damaged record is no dead end:
// it is kept as "vantrelDLSetup.journal.damaged" (numbered when taken), `damagedKeptAs`
// names it, and the run goes on as one that finds no record. False, with `problem` naming
// the file, when a step fails: nothing else may change then.
bool recoverInterruptedRun(const UnicodeString& folder, UnicodeString& problem, UnicodeString* damagedKeptAs = nullptr);

// The memo's and the log's line for a damaged record that was kept under `keptAs`.
UnicodeString damagedJournalNotice(const UnicodeString& keptAs);
