#include "winutil/folderEntries.h"

FolderEntries::FolderEntries(const UnicodeString& folder, const UnicodeString& pattern)
{
    UnicodeString mask = folder;
    // An empty folder stays empty: the pattern then searches the current folder.
    if (!mask.IsEmpty() && mask[mask.Length()] != _D('\\') && mask[mask.Length()] != _D('/')) mask += _D("\\");
    mask += pattern;
    // The basic level leaves out the short 8.3 name, which nobody here reads.
    search_.reset(FindFirstFileExW(mask.c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch, nullptr, 0));
    if (!search_) {
        error_ = GetLastError();
        return;
    }
    atEnd_ = !take() && !next();
}

bool FolderEntries::take()
{
    const wchar_t* name = data_.cFileName;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) return false;
    current_.name = UnicodeString(name);
    current_.attributes = data_.dwFileAttributes;
    current_.size = (static_cast<ULONGLONG>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow;
    return true;
}

bool FolderEntries::next()
{
    while (FindNextFileW(search_.get(), &data_))
        if (take()) return true;
    atEnd_ = true;
    return false;
}
