// FolderEntries: the entries of one folder, "." and ".." left out, as a range over one search.
#pragma once

#include "UString.h"
#include "WinHandle.h"

#include <windows.h>

#include <iterator>

// One entry as the search reports it.
struct FolderEntry {
    UnicodeString name;  // the file name alone, no folder
    DWORD attributes = 0;
    ULONGLONG size = 0;  // bytes of a file

    bool isFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // A link or junction: walking into it could leave the tree or loop.
    bool isReparsePoint() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// The search starts in the constructor and owns its find handle. The entries come in the
// order the file system gives them; the range can be walked once. A search that cannot
// start (no such folder, nothing matches) is an empty range whose error() says why; an
// error later in the search ends the range like its last entry.
//
//     for (const FolderEntry& entry : FolderEntries(folder)) ...
class FolderEntries {
public:
    // The entries of `folder` (with or without its trailing "\" or "/") whose names match
    // `pattern`, which may hold the wildcards "*" and "?".
    explicit FolderEntries(const UnicodeString& folder, const UnicodeString& pattern = _D("*"));
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    // 0 when the search started, otherwise the failure of its first call
    // (ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND without the folder).
    DWORD error() const { return error_; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FolderEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const FolderEntry*;
        using reference = const FolderEntry&;

        reference operator*() const { return owner_->current_; }
        pointer operator->() const { return &owner_->current_; }
        iterator& operator++()
        {
            if (!owner_->next()) owner_ = nullptr;
            return *this;
        }
        bool operator==(const iterator& other) const { return owner_ == other.owner_; }
        bool operator!=(const iterator& other) const { return owner_ != other.owner_; }

    private:
        friend class FolderEntries;
        explicit iterator(FolderEntries* owner) : owner_(owner) {}
        FolderEntries* owner_;
    };

    iterator begin() { return iterator(atEnd_ ? nullptr : this); }
    iterator end() { return iterator(nullptr); }

private:
    // Moves on to the next entry that is neither "." nor ".."; false at the end.
    bool next();
    // Takes the entry that the last search call filled in; false for "." and "..".
    bool take();

    unique_hfind search_;
    WIN32_FIND_DATAW data_ = {};
    FolderEntry current_;
    DWORD error_ = 0;
    bool atEnd_ = true;
};
