/*
 * Resolves key paths, opens keys and reads values and names from the Windows registry. A path
 * passes through baseFor, which picks the open key or the root as its base, and openWith then
 * makes the result the current key. The value and enumeration methods work on valueKey(), so they
 * read the root while no key is open. The registry calls leave their code in lastError_, which the
 * next one overwrites, so read LastError() straight after the call in question.
 */
#include "Registry.h"

#include <vector>

namespace {

constexpr REGSAM viewBits = KEY_WOW64_32KEY | KEY_WOW64_64KEY;

// "a\b\" and "\a\b" both name the key a\b.
UnicodeString trimDelimiters(const UnicodeString& path)
{
    WideStdString s = path.str();
    size_t first = s.find_first_not_of(L'\\');
    if (first == WideStdString::npos) return UnicodeString();
    // For "\a\b\" first is 1 and last is 3, which keeps the three characters "a\b".
    size_t last = s.find_last_not_of(L'\\');
    return UnicodeString(s.substr(first, last - first + 1));
}

UnicodeString quoted(const UnicodeString& name) { return _D("'") + name + _D("'"); }

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(unsigned access) : access_(access) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root)
{
    // The open key lies below the old root; left open, it would still be the base of relative
    // paths.
    CloseKey();
    root_ = root;
}

HKEY TRegistry::baseFor(const UnicodeString& key, UnicodeString& relative, UnicodeString& fullPath) const
{
    relative = trimDelimiters(key);
    // Tests the untrimmed key, since trimming has removed the leading backslash. Strings index
    // from 1, so the empty check must come first.
    bool fromRoot = !key.IsEmpty() && key[1] == L'\\';
    if (fromRoot || !current_) {
        fullPath = relative;
        return root_;
    }
    // With a\b open, "c" gives "a\b\c"; an empty path names the open key itself.
    fullPath = relative.IsEmpty() ? currentPath_ : currentPath_ + _D("\\") + relative;
    return current_.get();
}

bool TRegistry::openWith(const UnicodeString& key, REGSAM access)
{
    UnicodeString relative, fullPath;
    HKEY base = baseFor(key, relative, fullPath);
    // Opened into a local handle because base may be the current key, which must stay open during
    // the call. A failure thus leaves the open key and its path as they were.
    unique_hkey opened;
    lastError_ = RegOpenKeyExW(base, relative.c_str(), 0, access, opened.put());
    if (lastError_ != ERROR_SUCCESS) return false;
    current_ = std::move(opened);
    currentPath_ = fullPath;
    return true;
}

bool TRegistry::OpenKey(const UnicodeString& key, bool canCreate)
{
    if (canCreate) throw ERegistryException(_D("Creating registry keys is not supported: ") + key);
    return openWith(key, access_);
}

bool TRegistry::OpenKeyReadOnly(const UnicodeString& key)
{
    // Only the 32-bit or 64-bit view is taken from access_, so that both ways of opening look at
    // the same registry view.
    return openWith(key, KEY_READ | (access_ & viewBits));
}

void TRegistry::CloseKey()
{
    current_.reset();
    currentPath_ = UnicodeString();
}

bool TRegistry::KeyExists(const UnicodeString& key)
{
    UnicodeString relative, fullPath;
    HKEY base = baseFor(key, relative, fullPath);
    unique_hkey probe;
    // The probe closes on return and the current key stays as it is. After a denied access the
    // answer is true, yet lastError_ keeps the denial.
    lastError_ = RegOpenKeyExW(base, relative.c_str(), 0, KEY_QUERY_VALUE | (access_ & viewBits), probe.put());
    // A key that we may not read still exists.
    return lastError_ == ERROR_SUCCESS || lastError_ == ERROR_ACCESS_DENIED;
}

bool TRegistry::ValueExists(const UnicodeString& name)
{
    lastError_ = RegQueryValueExW(valueKey(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
    return lastError_ == ERROR_SUCCESS;
}

UnicodeString TRegistry::ReadString(const UnicodeString& name)
{
    HKEY key = valueKey();
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Without a buffer the call reports just the type and the size in bytes.
    lastError_ = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between asking for its size and reading it: ask again then.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (lastError_ == ERROR_FILE_NOT_FOUND) return UnicodeString();
        if (lastError_ != ERROR_SUCCESS)
            throw ERegistryException(_D("Failed to get data for ") + quoted(name) + _D(": ") +
                                     SysErrorMessage(static_cast<unsigned>(lastError_)));
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw ERegistryException(_D("Invalid data type for ") + quoted(name));

        // Room for a terminator that the stored data may lack.
        std::vector<BYTE> data(size + 2 * sizeof(wchar_t), 0);
        DWORD got = size;
        lastError_ = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &got);
        if (lastError_ == ERROR_MORE_DATA) {
            // got now holds the size needed. Clearing the error lets the next turn pass the checks
            // above and allocate anew.
            size = got;
            lastError_ = ERROR_SUCCESS;
            continue;
        }
        // The checks at the top of the next turn sort this out: a value deleted meanwhile gives
        // the empty string, other errors raise.
        if (lastError_ != ERROR_SUCCESS) continue;
        if (type != REG_SZ && type != REG_EXPAND_SZ) continue;

        const wchar_t* text = reinterpret_cast<const wchar_t*>(data.data());
        // Bytes to characters, dropping an odd last byte: 7 bytes give 3.
        size_t length = got / sizeof(wchar_t);
        while (length > 0 && text[length - 1] == L'\0') --length;
        return UnicodeString(WideStdString(text, length));
    }
    throw ERegistryException(_D("Failed to get data for ") + quoted(name));
}

void TRegistry::GetValueNames(TStrings* list)
{
    list->Clear();
    HKEY key = valueKey();
    std::vector<wchar_t> name(256);
    for (DWORD index = 0;;) {
        // Set anew for each call, which takes the buffer's capacity and returns the name's length
        // without its terminator.
        DWORD length = static_cast<DWORD>(name.size());
        lastError_ = RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (lastError_ == ERROR_MORE_DATA) {
            // Value names may be up to 16383 characters long.
            if (name.size() >= 32768) break;
            // index stays, so the same name is asked for again with the larger buffer.
            name.resize(name.size() * 2);
            continue;
        }
        if (lastError_ != ERROR_SUCCESS) break;
        list->Add(UnicodeString(WideStdString(name.data(), length)));
        ++index;
    }
    // Running out of items is the normal end. After another error the code stays and the list
    // holds the names read so far.
    if (lastError_ == ERROR_NO_MORE_ITEMS) lastError_ = ERROR_SUCCESS;
}

void TRegistry::GetKeyNames(TStrings* list)
{
    list->Clear();
    HKEY key = valueKey();
    wchar_t name[256];  // key names are at most 255 characters long
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        lastError_ = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (lastError_ != ERROR_SUCCESS) break;
        list->Add(UnicodeString(WideStdString(name, length)));
    }
    if (lastError_ == ERROR_NO_MORE_ITEMS) lastError_ = ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys()
{
    DWORD subKeys = 0;
    lastError_ = RegQueryInfoKeyW(valueKey(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    // A failed query also gives false; lastError_ tells it from a key without subkeys.
    return lastError_ == ERROR_SUCCESS && subKeys > 0;
}
