// What an installation run changed, so that a failed run can put the machine back as it was.
#pragma once

#include "UString.h"
#include "winutil/setupJournal.h"

#include <vector>

// An installed file that a run replaces is first renamed to its name with this ending (or,
// when a file or folder of that name is there already, with ".1.old", ".2.old", ...), and
// renamed back when the run fails.
constexpr const wchar_t* movedAsideSuffix = L".old";

// Records the folders a run creates, the files it creates and the files it moves aside.
// What it moves aside and the temporaries it writes also go, each before its step, to a
// record on disk in the folder of those files (winutil/setupJournal.h), with the size and
// time of each moved file: only what that record names, and what still is the very file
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
    // A temporary file the run is about to write: removed by a commit and by a rollback.
    // False when it cannot be recorded (the run must not write it then).
    bool willCreateTemporary(const UnicodeString& file);

    enum class Aside {
        absent,       // there is no such file
        movedAside,   // renamed to file + movedAsideSuffix
        leftInPlace,  // read-only, a folder, or not ours to rename: nothing was changed
        inUse,        // another program has it open: nothing was changed
        notRecorded,  // the record on disk could not be written: nothing was changed
    };
    // Renames an existing file out of the way of its new copy, after making sure that no
    // other program holds it open (a new copy could then not be written or used). The
    // record names it before the rename; a file or folder of the moved-aside name stays.
    Aside moveAside(const UnicodeString& file);
    // The name `file` was moved aside to by this run; empty when it was not.
    UnicodeString movedAsideAs(const UnicodeString& file) const;

    // Renames the moved-aside copy of `file` back over whatever the run wrote there; for a
    // file whose new copy could not be written. False when there was none or it failed.
    bool restore(const UnicodeString& file);

    // Success: the record is marked complete, then the moved-aside copies and the
    // temporaries are deleted, and the record with them. Returns the files that could not
    // be deleted (they go at the next restart; the record stays and names them for the
    // uninstaller).
    std::vector<UnicodeString> commit();

    // One step of a rollback, for the progress memo.
    struct UndoStep {
        enum Kind { restored, removed, failed } kind;
        UnicodeString path;
    };
    // Failure: created files are deleted (newest first), moved-aside files renamed back and
    // created folders removed (deepest first; a folder that is not empty stays). The record
    // goes once everything is back; otherwise it stays for the next run to finish the job.
    std::vector<UndoStep> rollback();

private:
    bool startRecord(const UnicodeString& file);

    struct Moved {
        UnicodeString file;   // the original name
        UnicodeString aside;  // the full moved-aside name
        FileStamp stamp;
    };
    std::vector<UnicodeString> createdFolders_;
    std::vector<UnicodeString> createdFiles_;
    std::vector<UnicodeString> temporaries_;
    std::vector<Moved> movedAside_;
    UnicodeString recordFolder_;
    bool perUser_ = false;
    SetupJournalWriter record_;
};

// The usual moved-aside name of an installed file.
UnicodeString movedAsideName(const UnicodeString& file);

// What a run killed before its end left in `folder`, by its record: an incomplete run's
// moved-aside copies are renamed back over what it wrote in their place (the folder then
// holds the installation as it was before that run, plus new files the coming run
// replaces), a completed run's are deleted, and its temporaries go; then the record.
// Entries whose file is no longer the one recorded are the user's and stay. False, with
// `problem` naming the file, when a step fails or the record is not ours: nothing else
// may change then.
bool recoverInterruptedRun(const UnicodeString& folder, UnicodeString& problem);
