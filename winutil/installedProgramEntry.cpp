/*
 * Keeps the program's uninstall key in the registry and measures the size of a folder. The scope
 * selects both the root key and the registry view, and writing, reading and removing all derive
 * them from the same two helpers, so they meet the same entry. Removal first reads the stored
 * install location and goes on only when it matches the caller's folder. The size is found by
 * walking the folder tree and is given in the unit of the entry's size field.
 */
#include "winutil/installedProgramEntry.h"
#include "winutil/folderEntries.h"

#include "WinHandle.h"
#include "product/version.h"

#include <vector>

// Named by the product code, which the package manifests name too.
const wchar_t* const installedProgramKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" VANTREL_WIDE(VANTREL_PRODUCT_CODE);

namespace {

// Any scope other than AllUsers ends up under the current user's key.
HKEY rootOf(EntryScope scope) { return scope == EntryScope::AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// The machine's entries are read and written in the 64-bit view, where the system's list
// of installed programs looks for a 64-bit program.
REGSAM viewOf(EntryScope scope) { return scope == EntryScope::AllUsers ? KEY_WOW64_64KEY : 0; }

bool setString(HKEY key, const wchar_t* name, const UnicodeString& value)
{
    // The size is in bytes and includes the terminating zero: "abc" takes (3 + 1) * 2 = 8 bytes.
    DWORD bytes = static_cast<DWORD>((value.Length() + 1) * sizeof(wchar_t));
    LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    // Registry calls return their error code instead of setting the thread's last error, so it is
    // copied there for the caller.
    if (status != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS;
}

bool setDword(HKEY key, const wchar_t* name, DWORD value)
{
    LSTATUS status = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    if (status != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS;
}

// Removes every backslash at the end, so "C:\apps\\" becomes "C:\apps". Indexes are 1-based, which
// makes path[path.Length()] the last character.
UnicodeString withoutTrailingBackslash(UnicodeString path)
{
    while (path.Length() > 0 && path[path.Length()] == L'\\') path.SetLength(path.Length() - 1);
    return path;
}

bool sameFolder(const UnicodeString& a, const UnicodeString& b)
{
    UnicodeString x = withoutTrailingBackslash(a), y = withoutTrailingBackslash(b);
    // An ordinal comparison does not depend on the user's language; TRUE ignores letter case. A
    // failed comparison returns 0 and so counts as a different folder.
    return CompareStringOrdinal(x.c_str(), x.Length(), y.c_str(), y.Length(), TRUE) == CSTR_EQUAL;
}

void addFolderSize(const std::wstring& folder, ULONGLONG& bytes, int depth)
{
    // The starting folder has depth 0, so files down to depth 32 are counted and deeper ones are
    // left out.
    if (depth > 32) return;  // no link loop can make this run for ever
    for (const FolderEntry& entry : FolderEntries((folder + L"\\").c_str())) {
        if (entry.isFolder()) {
            // Links and junctions are not entered: their targets may lie outside the tree or be
            // counted already.
            if (!entry.isReparsePoint()) addFolderSize(folder + L"\\" + entry.name.c_str(), bytes, depth + 1);
        } else {
            bytes += entry.size;
        }
    }
}

}  // namespace

UnicodeString installDateToday()
{
    SYSTEMTIME now;
    // Local time gives the user's own calendar day. Month and day are padded to two digits, so the
    // text has 8 characters for a four-digit year.
    GetLocalTime(&now);
    wchar_t text[16];
    wsprintfW(text, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return UnicodeString(text);
}

bool writeInstalledProgramEntry(EntryScope scope, const InstalledProgramEntry& entry)
{
    unique_hkey key;
    // Opens the key if it exists already, so a repeated installation overwrites the values in
    // place.
    LSTATUS status = RegCreateKeyExW(rootOf(scope), installedProgramKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | viewOf(scope), nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return false;
    }
    // The chain stops at the first failure, which leaves that value's error code as the last
    // error. Values written before it stay. NoModify and NoRepair make the system's list offer no
    // change or repair.
    return setString(key.get(), L"DisplayName", entry.displayName) &&
           setString(key.get(), L"DisplayVersion", entry.displayVersion) &&
           setString(key.get(), L"Publisher", entry.publisher) &&
           setString(key.get(), L"InstallLocation", entry.installLocation) &&
           setString(key.get(), L"DisplayIcon", entry.displayIcon) &&
           setString(key.get(), L"UninstallString", entry.uninstallString) &&
           setString(key.get(), L"QuietUninstallString", entry.quietUninstallString) &&
           setString(key.get(), L"HelpLink", entry.helpLink) &&
           setString(key.get(), L"URLInfoAbout", entry.urlInfoAbout) &&
           setString(key.get(), L"InstallDate", entry.installDate) &&
           setDword(key.get(), L"EstimatedSize", entry.estimatedSizeKB) && setDword(key.get(), L"NoModify", 1) &&
           setDword(key.get(), L"NoRepair", 1);
}

UnicodeString readEntryValue(EntryScope scope, const wchar_t* name)
{
    unique_hkey key;
    if (RegOpenKeyExW(rootOf(scope), installedProgramKey, 0, KEY_QUERY_VALUE | viewOf(scope), key.put()) != ERROR_SUCCESS)
        return UnicodeString();
    DWORD type = 0, bytes = 0;
    // Without a buffer the call reports only type and size. Other types, REG_EXPAND_SZ included,
    // give the empty string.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return UnicodeString();
    // One zeroed element more than the data needs: 6 bytes of unterminated "abc" get 4 elements,
    // the last one zero.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    // A value that has grown since the size was asked does not fit, and the call fails.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
        return UnicodeString();
    return UnicodeString(text.data());  // a value stored without its terminating zero ends here too
}

UnicodeString readInstallLocation(EntryScope scope) { return readEntryValue(scope, L"InstallLocation"); }

bool removeInstalledProgramEntry(EntryScope scope, const UnicodeString& programFolder)
{
    unique_hkey key;
    // Opened only to tell a missing entry, which is success, from one that cannot be opened;
    // readInstallLocation returns the empty string for both.
    LSTATUS status = RegOpenKeyExW(rootOf(scope), installedProgramKey, 0, KEY_QUERY_VALUE | viewOf(scope), key.put());
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS) return false;
    key.reset();
    // An entry without InstallLocation reads as the empty string, does not match a real folder and
    // is kept.
    if (!sameFolder(readInstallLocation(scope), programFolder)) return false;
    unique_hkey parent;
    if (RegOpenKeyExW(rootOf(scope), L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | viewOf(scope), parent.put()) != ERROR_SUCCESS)
        return false;
    // The key is deleted by name below its parent, in the same view it was read from. If it has
    // vanished since the check, the goal is reached too.
    status = RegDeleteKeyExW(parent.get(), VANTREL_WIDE(VANTREL_PRODUCT_CODE), viewOf(scope), 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

DWORD folderSizeKB(const UnicodeString& folder)
{
    ULONGLONG bytes = 0;
    // The walk adds its own backslash to each folder, so the trailing one is dropped first.
    addFolderSize(withoutTrailingBackslash(folder).c_str(), bytes, 0);
    // Rounds up: 1 byte gives 1 KB, 1024 give 1 and 1025 give 2. Sizes beyond a DWORD are capped
    // instead of wrapping round.
    ULONGLONG kb = (bytes + 1023) / 1024;
    return kb > MAXDWORD ? MAXDWORD : static_cast<DWORD>(kb);
}
