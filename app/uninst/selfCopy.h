// The uninstaller's copy of itself that removes the installed uninstaller after it has
// ended: made in a new private folder, held open until it runs, and removed at the end.
#pragma once

#include "UString.h"
#include "WinHandle.h"

// Folders of copies are named this prefix followed by 32 random hexadecimal digits.
extern const wchar_t* const uninstallerCopyFolderPrefix;

// True when `name` (a folder name, no path) has the form of a copy's folder.
bool isUninstallerCopyFolderName(const UnicodeString& name);

class TUninstallerCopy {
public:
    // Creates a new folder below `parent` with a name nobody can guess (an existing folder
    // is never taken over: a clash makes another name), open only to the current user and
    // the administrators where the file system keeps access rights, and copies `source`
    // into it as `fileName`. The copy is then held open for reading with only reading
    // shared, so nobody can change, replace or remove it until this object ends; its
    // content is compared with what was written after that. False, with `error` set to
    // the failed call's error code and nothing left behind, when any step fails.
    bool create(const UnicodeString& parent, const UnicodeString& source, const UnicodeString& fileName, DWORD& error);
    // Starts the copy with `arguments` (not including the program's own name) in the
    // system folder as working folder. False when the process could not be created; the
    // copy and its folder are then removed again.
    bool start(const UnicodeString& arguments);

    const UnicodeString& folder() const { return folder_; }  // with a trailing backslash
    const UnicodeString& path() const { return path_; }

private:
    void discard();

    UnicodeString folder_;
    UnicodeString path_;
    unique_hfile held_;
};

// The copy's last step: removes its own file and folder; what cannot go now (a running
// program's file cannot be deleted on Windows) is marked to go when the system next
// starts. Nothing else is touched: not other folders named like a copy's, and nothing
// through a link or junction. Does nothing unless `ownPath` is a plain file in a real
// folder named like a copy's.
void removeUninstallerCopy(const UnicodeString& ownPath);
