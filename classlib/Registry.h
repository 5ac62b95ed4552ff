// TRegistry: read access to the Windows registry through one open key at a time.
#pragma once

#include "Classes.h"
#include "WinHandle.h"

// One registry object holds a root key and at most one open key below it. Key paths
// that start with a backslash are taken from the root; others from the open key, or
// from the root when no key is open. This layer only reads: it never creates a key
// or writes a value.
class TRegistry : public TObject {
public:
    // Root HKEY_CURRENT_USER; access KEY_ALL_ACCESS, as the class library starts out.
    TRegistry();
    explicit TRegistry(unsigned access);
    ~TRegistry() override;

    HKEY RootKey() const { return root_; }
    // Closes the open key first.
    void SetRootKey(HKEY root);
    // The access mask that OpenKey asks for.
    unsigned Access() const { return access_; }
    void SetAccess(unsigned access) { access_ = access; }

    // The open key (null when none) and its path below the root, without a leading backslash.
    HKEY CurrentKey() const { return current_.get(); }
    UnicodeString CurrentPath() const { return currentPath_; }

    // Opens the key with Access(); the previously open key is closed when this succeeds.
    // canCreate true raises ERegistryException: this layer does not create keys.
    bool OpenKey(const UnicodeString& key, bool canCreate);
    // Opens the key with KEY_READ.
    bool OpenKeyReadOnly(const UnicodeString& key);
    void CloseKey();

    // Whether the key exists, also when it exists but may not be read.
    bool KeyExists(const UnicodeString& key);
    // About the open key (the root when none is open); an empty name is the default value.
    bool ValueExists(const UnicodeString& name);
    // The text of a string value (REG_SZ, or REG_EXPAND_SZ left unexpanded); the empty string
    // when the value does not exist; ERegistryException when it holds another type.
    UnicodeString ReadString(const UnicodeString& name);
    // Replace the list's lines with the names of the values or of the subkeys.
    void GetValueNames(TStrings* list);
    void GetKeyNames(TStrings* list);
    bool HasSubKeys();

    // The system's code of the last registry call (ERROR_SUCCESS when it succeeded).
    long LastError() const { return lastError_; }

private:
    bool openWith(const UnicodeString& key, REGSAM access);
    // Where a key path leads: the key it is relative to and the path below that key.
    HKEY baseFor(const UnicodeString& key, UnicodeString& relative, UnicodeString& fullPath) const;
    HKEY valueKey() const { return current_ ? current_.get() : root_; }

    HKEY root_ = HKEY_CURRENT_USER;
    unsigned access_ = KEY_ALL_ACCESS;
    unique_hkey current_;
    UnicodeString currentPath_;
    long lastError_ = ERROR_SUCCESS;
};
