// TReadStringListFromIniFile: typed reads and writes of one section of one INI file.
#pragma once

#include "Classes.h"
#include "IniFiles.h"

#include <memory>
#include <vector>

// Bound to one INI file and one section; created for one task and destroyed at its end.
// Every read goes to the file; nothing is cached.
//
// Without an INI file (an empty file name, a file name that TIniFile refused, or a null
// TIniFile) every operation does nothing and gives its "nothing" result: reads their
// default, writes false, list reads 0 with the target untouched.
//
// String lists are stored under numbered keys. With P the prefix (the section name when
// the prefix is empty): P + "count" holds the number of items, P + "_idx_" + i item i.
// Vectors always use the prefix "cnt_" ("cnt_count", "cnt__idx_0", ...), so a section
// holds one vector.
class TReadStringListFromIniFile {
public:
    // Takes over `iniFile` (may be null): it is destroyed with this object. The file name
    // stays empty. `flag` has no effect.
    TReadStringListFromIniFile(TIniFile* iniFile, const UnicodeString& section, bool flag);
    // Opens the named file unless the name is empty; a refused name is shown in an error
    // message box and leaves the object without INI file. `flag` has no effect.
    TReadStringListFromIniFile(const UnicodeString& fileName, const UnicodeString& section, bool flag);
    ~TReadStringListFromIniFile();

    TReadStringListFromIniFile(const TReadStringListFromIniFile&) = delete;
    TReadStringListFromIniFile& operator=(const TReadStringListFromIniFile&) = delete;

    // Empties `target` and fills it with the stored items; returns the stored count (text
    // that is not an integer counts as 0; a negative count gives no items and is returned).
    // A count above the section's number of keys is cut to that number: a written list
    // has a key for every item, and a damaged count must not make the read run for ever.
    int readStringListFromIniFile(TStringList* target, const UnicodeString& prefix);
    // Writes the count, then every item. A write error stops at once and gives false; it
    // is shown in an error message box unless `silent`. Items that an earlier, longer list
    // left behind stay in the file; readers stop at the count.
    bool writeStringListToIniFile(TStringList* source, const UnicodeString& prefix, bool silent);

    int readIntFromIni(const UnicodeString& key, int defaultValue);
    // False on a write error, without a message.
    bool writeInt(const UnicodeString& key, int value);
    // "true" and "false" in any letter case, otherwise an integer (> 0 is true); anything
    // else gives the default.
    bool readBoolFromIni(const UnicodeString& key, bool defaultValue);
    UnicodeString readString(const UnicodeString& key, const UnicodeString& defaultValue);
    // A write error is shown in an error message box and gives false.
    bool writeString(const UnicodeString& key, const UnicodeString& value);

    // The count is bounded like that of a string list.
    void readStdStringVecFromIniFile(std::vector<UnicodeString>& target);
    // False, without a message, when the count cannot be written. An error while writing
    // an item is not caught here: the EIniFileException reaches the caller.
    bool writeStdStringVecToIniFile(std::vector<UnicodeString>& source);

    bool sectionExists(const UnicodeString& sectionName);
    // Replaces `target` with the key names of the named section; true when there is one.
    bool readSection(const UnicodeString& sectionName, TStrings* target);
    // Compares the key names of the section exactly: letter case counts here, although
    // the file's own reads ignore it.
    bool keyExists(const UnicodeString& key);
    // True when keyExists found the key and it was removed from the file.
    bool deleteKey(const UnicodeString& key);

private:
    UnicodeString listPrefix(const UnicodeString& prefix) const;
    // `count`, at most the number of keys in the section.
    int boundedCount(int count) const;

    std::unique_ptr<TIniFile> iniFile_;
    UnicodeString section_;
    UnicodeString fileName_;
};
