// What an installation run changed, so that a failed run can put the machine back as it was.
#pragma once

#include "UString.h"

#include <vector>

// An installed file that a run replaces is first renamed to its name with this ending, and
// renamed back when the run fails.
constexpr const wchar_t* movedAsideSuffix = L".old";

// Records the folders a run creates, the files it creates and the files it moves aside.
// The run ends it with commit() (success) or rollback() (failure); destroying it does
// neither, so that what a killed run leaves is what the next run finds (see
// restoreInterruptedRun).
class InstallJournal {
public:
    // Creates `folder` and its missing parents one by one, remembering each one made. False
    // when the folder does not exist afterwards.
    bool createFolders(const UnicodeString& folder);
    // A file the run is about to write: removed by a rollback unless it existed before.
    void willCreate(const UnicodeString& file);
    // A temporary file the run is about to write: removed by a commit and by a rollback.
    void willCreateTemporary(const UnicodeString& file);

    enum class Aside {
        absent,       // there is no such file
        movedAside,   // renamed to file + movedAsideSuffix
        leftInPlace,  // read-only or not ours to rename: stays, as a deletion would leave it
        inUse,        // another program has it open: nothing was changed
    };
    // Renames an existing file out of the way of its new copy, after making sure that no
    // other program holds it open (a new copy could then not be written or used).
    Aside moveAside(const UnicodeString& file);

    // Renames the moved-aside copy of `file` back over whatever the run wrote there; for a
    // file whose new copy could not be written. False when there was none or it failed.
    bool restore(const UnicodeString& file);

    // Success: the moved-aside copies and the temporaries are deleted. Returns the files that
    // could not be deleted (they go at the next restart).
    std::vector<UnicodeString> commit();

    // One step of a rollback, for the progress memo.
    struct UndoStep {
        enum Kind { restored, removed, failed } kind;
        UnicodeString path;
    };
    // Failure: created files are deleted (newest first), moved-aside files renamed back and
    // created folders removed (deepest first; a folder that is not empty stays).
    std::vector<UndoStep> rollback();

private:
    std::vector<UnicodeString> createdFolders_;
    std::vector<UnicodeString> createdFiles_;
    std::vector<UnicodeString> temporaries_;
    std::vector<UnicodeString> movedAside_;  // the original names
};

// The moved-aside name of an installed file.
UnicodeString movedAsideName(const UnicodeString& file);

// Renames back the moved-aside copies of `names` in `folder` that a run killed before its
// end left behind, replacing what that run wrote in their place: the folder then holds the
// installation as it was before that run (plus new files the coming run replaces).
void restoreInterruptedRun(const UnicodeString& folder, const std::vector<UnicodeString>& names);
