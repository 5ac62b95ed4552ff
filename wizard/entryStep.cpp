// The installed-programs entry as an undoable step: its snapshot, its restore and the
// snapshot's one-line form.
#include "wizard/entryStep.h"

#include "WinHandle.h"
#include "product/version.h"

namespace {

const wchar_t* const uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

HKEY rootOf(EntryScope scope) { return scope == EntryScope::AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
// The same view as the entry's writer uses.
REGSAM viewOf(EntryScope scope) { return scope == EntryScope::AllUsers ? KEY_WOW64_64KEY : 0; }

UnicodeString withoutTrailingBackslash(UnicodeString path)
{
    while (path.Length() > 0 && path[path.Length()] == L'\\') path.SetLength(path.Length() - 1);
    return path;
}

bool sameFolder(const UnicodeString& a, const UnicodeString& b)
{
    UnicodeString x = withoutTrailingBackslash(a), y = withoutTrailingBackslash(b);
    return CompareStringOrdinal(x.c_str(), x.Length(), y.c_str(), y.Length(), TRUE) == CSTR_EQUAL;
}

bool removeKey(EntryScope scope)
{
    unique_hkey parent;
    if (RegOpenKeyExW(rootOf(scope), uninstallKey, 0, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | viewOf(scope),
                      parent.put()) != ERROR_SUCCESS)
        return false;
    LSTATUS status = RegDeleteKeyExW(parent.get(), VANTREL_WIDE(VANTREL_PRODUCT_CODE), viewOf(scope), 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

const char hexDigits[] = "0123456789abcdef";

std::wstring hexOf(const std::string& bytes)
{
    std::wstring out;
    for (unsigned char c : bytes) {
        out += static_cast<wchar_t>(hexDigits[c >> 4]);
        out += static_cast<wchar_t>(hexDigits[c & 15]);
    }
    return out;
}

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

bool bytesOf(const std::wstring& hex, std::string& bytes)
{
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string bytesOfName(const std::wstring& name)
{
    return std::string(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
}

std::vector<std::wstring> words(const std::wstring& text)
{
    std::vector<std::wstring> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t blank = text.find(L' ', at);
        if (blank == std::wstring::npos) blank = text.size();
        out.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    return out;
}

}  // namespace

UnicodeString entryKeyName(EntryScope scope)
{
    return UnicodeString(scope == EntryScope::AllUsers ? _D("HKEY_LOCAL_MACHINE\\") : _D("HKEY_CURRENT_USER\\")) +
           installedProgramKey;
}

EntrySnapshot snapshotEntry(EntryScope scope)
{
    EntrySnapshot snapshot;
    snapshot.scope = scope;
    unique_hkey key;
    LSTATUS status = RegOpenKeyExW(rootOf(scope), installedProgramKey, 0, KEY_QUERY_VALUE | viewOf(scope), key.put());
    if (status == ERROR_FILE_NOT_FOUND) {
        snapshot.read = true;
        return snapshot;
    }
    if (status != ERROR_SUCCESS) return snapshot;
    snapshot.existed = true;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return snapshot;
    for (DWORD i = 0; i < count; ++i) {
        std::wstring name(longestName + 1, L'\0');
        std::string data(longestData, '\0');
        DWORD nameLength = longestName + 1, dataLength = longestData, type = 0;
        if (RegEnumValueW(key.get(), i, &name[0], &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.empty() ? nullptr : &data[0]), &dataLength) != ERROR_SUCCESS)
            return snapshot;  // changed while read: not a snapshot to restore from
        name.resize(nameLength);
        data.resize(dataLength);
        snapshot.values.push_back({name, type, data});
    }
    snapshot.read = true;
    return snapshot;
}

EntryRestore restoreEntry(const EntrySnapshot& snapshot, const UnicodeString& programFolder)
{
    if (!snapshot.read) return EntryRestore::leftAlone;
    const EntryScope scope = snapshot.scope;
    {
        unique_hkey key;
        LSTATUS status = RegOpenKeyExW(rootOf(scope), installedProgramKey, 0, KEY_QUERY_VALUE | viewOf(scope), key.put());
        if (status == ERROR_FILE_NOT_FOUND) return EntryRestore::leftAlone;
        if (status != ERROR_SUCCESS) return EntryRestore::failed;
    }
    const UnicodeString location = readInstallLocation(scope);
    if (!location.IsEmpty() && !sameFolder(location, programFolder)) return EntryRestore::leftAlone;
    if (!snapshot.existed) return removeKey(scope) ? EntryRestore::removed : EntryRestore::failed;
    // Value by value in the key as it is, the install location last: a run stopped half
    // way leaves an entry that still names this folder, which the next try puts right.
    unique_hkey key;
    if (RegOpenKeyExW(rootOf(scope), installedProgramKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | viewOf(scope),
                      key.put()) != ERROR_SUCCESS)
        return EntryRestore::failed;
    const wchar_t* const locationName = L"InstallLocation";
    const EntrySnapshot::Value* oldLocation = nullptr;
    for (const EntrySnapshot::Value& v : snapshot.values) {
        if (_wcsicmp(v.name.c_str(), locationName) == 0) {
            oldLocation = &v;
            continue;
        }
        if (RegSetValueExW(key.get(), v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                           static_cast<DWORD>(v.data.size())) != ERROR_SUCCESS)
            return EntryRestore::failed;
    }
    // The run's values that the old entry did not have go.
    const EntrySnapshot now = snapshotEntry(scope);
    if (!now.read) return EntryRestore::failed;
    for (const EntrySnapshot::Value& v : now.values) {
        if (_wcsicmp(v.name.c_str(), locationName) == 0) continue;
        bool old = false;
        for (const EntrySnapshot::Value& o : snapshot.values) old = old || _wcsicmp(o.name.c_str(), v.name.c_str()) == 0;
        if (!old && RegDeleteValueW(key.get(), v.name.c_str()) != ERROR_SUCCESS) return EntryRestore::failed;
    }
    const LSTATUS status =
        oldLocation ? RegSetValueExW(key.get(), oldLocation->name.c_str(), 0, oldLocation->type,
                                     reinterpret_cast<const BYTE*>(oldLocation->data.data()),
                                     static_cast<DWORD>(oldLocation->data.size()))
                    : RegDeleteValueW(key.get(), locationName);
    return status == ERROR_SUCCESS || (!oldLocation && status == ERROR_FILE_NOT_FOUND) ? EntryRestore::restored
                                                                                      : EntryRestore::failed;
}

bool setEntrySize(EntryScope scope, DWORD sizeKB)
{
    unique_hkey key;
    if (RegOpenKeyExW(rootOf(scope), installedProgramKey, 0, KEY_SET_VALUE | viewOf(scope), key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.get(), L"EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&sizeKB),
                          sizeof sizeKB) == ERROR_SUCCESS;
}

// "entry <u|m> none" or "entry <u|m> values <name hex> <type> <data hex> ...": a value's
// name and bytes in hexadecimal, so that no name or text can end a field early.
UnicodeString serialiseEntrySnapshot(const EntrySnapshot& snapshot)
{
    std::wstring line = L"entry ";
    line += snapshot.scope == EntryScope::AllUsers ? L"m" : L"u";
    line += snapshot.existed ? L" values" : L" none";
    if (snapshot.existed)
        for (const EntrySnapshot::Value& v : snapshot.values)
            line += L" " + hexOf(bytesOfName(v.name)) + L" " + std::to_wstring(v.type) + L" " + hexOf(v.data);
    return UnicodeString(line.c_str());
}

bool parseEntrySnapshot(const UnicodeString& text, EntrySnapshot& snapshot)
{
    const std::vector<std::wstring> w = words(text.str());
    if (w.size() < 3 || w[0] != L"entry" || (w[1] != L"u" && w[1] != L"m")) return false;
    EntrySnapshot read;
    read.scope = w[1] == L"m" ? EntryScope::AllUsers : EntryScope::CurrentUser;
    if (w[2] == L"none") {
        if (w.size() != 3) return false;
    } else if (w[2] == L"values") {
        read.existed = true;
        if ((w.size() - 3) % 3 != 0) return false;
        for (size_t i = 3; i < w.size(); i += 3) {
            EntrySnapshot::Value v;
            std::string name;
            if (!bytesOf(w[i], name) || name.size() % sizeof(wchar_t) != 0 || !bytesOf(w[i + 2], v.data)) return false;
            v.name.assign(reinterpret_cast<const wchar_t*>(name.data()), name.size() / sizeof(wchar_t));
            if (w[i + 1].empty() || w[i + 1].size() > 10 ||
                w[i + 1].find_first_not_of(L"0123456789") != std::wstring::npos)
                return false;
            unsigned long long type = std::stoull(w[i + 1]);
            if (type > 0xFFFFFFFFull) return false;
            v.type = static_cast<DWORD>(type);
            read.values.push_back(v);
        }
    } else {
        return false;
    }
    read.read = true;
    snapshot = read;
    return true;
}
