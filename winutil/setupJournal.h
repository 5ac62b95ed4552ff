// The record that an installation run keeps in the program folder of the files it moved
// aside and the temporaries it writes: what tells a killed run's leftovers from the
// user's own files of the same names, for the next run and for the uninstaller.
#pragma once

#include "UString.h"
#include "WinHandle.h"

#include <vector>

// The record's file name, in the program folder.
extern const wchar_t* const setupJournalName;

// Size and last-write time of a plain file: a rename keeps both, so a moved-aside copy
// still shows what was recorded before the rename.
struct FileStamp {
    unsigned long long size = 0;
    unsigned long long writeTime = 0;
    bool operator==(const FileStamp& o) const { return size == o.size && writeTime == o.writeTime; }
};
// False for a folder, a link or junction (any reparse point), or no such file.
bool plainFileStamp(const UnicodeString& path, FileStamp& stamp);

struct SetupJournalRecord {
    struct Moved {
        UnicodeString name;       // the installed file's name
        UnicodeString asideName;  // the name it was renamed to
        FileStamp stamp;          // its size and time before the rename
    };
    std::vector<Moved> moved;
    std::vector<UnicodeString> temporaries;  // names of the ".zip" files the run writes
    bool committed = false;                  // the run completed: moved copies are only leftovers
};

enum class JournalRead {
    none,     // there is no record
    read,     // a record of ours, read
    foreign,  // a file or folder of that name that is no record of ours (or cannot be read)
};
// Reads the record in `folder`. Lines that name anything but a plain file name in that
// folder are left out, so a planted record cannot point anywhere else.
JournalRead readSetupJournal(const UnicodeString& folder, SetupJournalRecord& record);

// True when the moved-aside copy is still the very file that was recorded: a plain file
// of the recorded size and time. Anything else of that name is the user's.
bool isRecordedAside(const UnicodeString& folder, const SetupJournalRecord::Moved& moved);

// Appends to a new record; each line reaches the disk before the step it announces.
class SetupJournalWriter {
public:
    // Starts a new record in `folder` (an existing one must have been dealt with: it is
    // never overwritten). False when it cannot be created.
    bool start(const UnicodeString& folder);
    bool isStarted() const { return static_cast<bool>(file_); }
    bool moved(const SetupJournalRecord::Moved& moved);
    bool temporary(const UnicodeString& name);
    bool committed();
    // Closes and deletes the record: the run's changes are all settled.
    void remove();

private:
    bool line(const UnicodeString& text);
    UnicodeString path_;
    unique_hfile file_;
};

// The uninstaller's part: deletes what a killed run's record names and still provably is
// that run's (its moved-aside copies and temporaries), then the record, when nothing it
// names is left. Returns the recorded files that could not be deleted.
std::vector<UnicodeString> removeSetupLeftovers(const UnicodeString& folder);
