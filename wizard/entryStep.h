// The installed-programs entry as an undoable step of an installation run: what it held
// when the run started (every value, or that there was none), put back when the run fails
// or is cancelled.
#pragma once

#include "UString.h"
#include "winutil/installedProgramEntry.h"

#include <windows.h>

#include <string>
#include <vector>

struct EntrySnapshot {
    EntryScope scope = EntryScope::CurrentUser;
    bool existed = false;  // false: there was no entry, a rollback removes the run's
    struct Value {
        std::wstring name;
        DWORD type = REG_NONE;
        std::string data;  // the value's bytes as the registry holds them
        bool operator==(const Value& o) const { return name == o.name && type == o.type && data == o.data; }
    };
    std::vector<Value> values;
    bool read = false;  // false when the entry could not be read: a rollback leaves it alone
};

// The entry of `scope` as it is now.
EntrySnapshot snapshotEntry(EntryScope scope);

enum class EntryRestore {
    restored,  // the old values are back
    removed,   // there was none before: the run's entry is gone
    leftAlone, // it no longer names `programFolder` (another run's, or none): not touched
    failed,
};
// Puts the entry back as `snapshot` holds it, only while the entry of its scope names
// `programFolder` (compared as removeInstalledProgramEntry compares) or has no install
// location at all (a write of the run that stopped early).
EntryRestore restoreEntry(const EntrySnapshot& snapshot, const UnicodeString& programFolder);

// One line of text that holds the whole snapshot (letters, digits and blanks only), so that
// a record on disk can keep it for the recovery of a killed run, and its reader. False for
// a line that is no snapshot.
UnicodeString serialiseEntrySnapshot(const EntrySnapshot& snapshot);
bool parseEntrySnapshot(const UnicodeString& line, EntrySnapshot& snapshot);

// Sets the entry's EstimatedSize; false when it cannot be written.
bool setEntrySize(EntryScope scope, DWORD sizeKB);

// The entry's key as the memo names it ("HKEY_CURRENT_USER\Software\...").
UnicodeString entryKeyName(EntryScope scope);
