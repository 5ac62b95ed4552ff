// TIniFile: one Windows private profile file, read and written through the profile API.
#pragma once

#include "Classes.h"

// Every write goes to the file at once and every read asks the file, so two objects on
// the same file (or another program) always see the same content. Section and key
// names are case-insensitive, as the profile API treats them; values lose blanks at
// both ends and one pair of enclosing quotes when read, as with every profile file.
//
// Writes raise EIniFileException when the file cannot be written, and also when the
// text would change the file's structure (a line break or NUL anywhere, a key that is
// empty, holds "=" or starts with "[" or ";", a section that is empty or holds "]").
// A file that holds only ANSI text stays an ANSI file; the first text that the ANSI
// code page cannot hold turns the file into UTF-16 (with byte-order mark) before it is
// written, so no character is replaced on the way.
//
// The profile API writes the whole file again on every change. A file that it would not
// give back unchanged (a NUL character, as in UTF-16 without byte-order mark or binary
// data, or a sequence that is invalid in the file's encoding) is therefore never written:
// writes and deletions raise EIniFileException and leave it as it is. Reads of such a
// file see what the profile API makes of it, often only the defaults.
class TIniFile : public TObject {
public:
    // Nothing is read or created here. EIniFileException for a name that no profile
    // file can have: empty, holding a NUL, or MAX_PATH characters or longer.
    explicit TIniFile(const UnicodeString& fileName);

    const UnicodeString& FileName() const { return fileName_; }

    // The key's value, or `defaultValue` (unchanged) when the key is not in the file.
    UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident,
                             const UnicodeString& defaultValue) const;
    void WriteString(const UnicodeString& section, const UnicodeString& ident, const UnicodeString& value);

    // Decimal (or 0x hexadecimal) text; anything else gives the default.
    int ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue) const;
    void WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value);
    // Stored as "1" / "0"; any non-zero integer reads as true.
    bool ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue) const;
    void WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value);

    // Replaces the content of `strings` with the key names of the section, in file order.
    void ReadSection(const UnicodeString& section, TStrings* strings) const;
    // Replaces the content of `strings` with the section names, in file order.
    void ReadSections(TStrings* strings) const;
    // A section header counts even when no key follows it.
    bool SectionExists(const UnicodeString& section) const;
    bool ValueExists(const UnicodeString& section, const UnicodeString& ident) const;

    // A key or section that is not there is no error; a file that cannot be written is.
    void DeleteKey(const UnicodeString& section, const UnicodeString& ident);
    void EraseSection(const UnicodeString& section);

private:
    // Before a write or deletion (`what`, for the message): refuses a file that the
    // rewrite would damage; turns an ANSI file into UTF-16 when `needsUnicode`.
    void prepareWrite(const UnicodeString& what, bool needsUnicode) const;
    [[noreturn]] void raiseWriteError(const UnicodeString& what, DWORD errorCode) const;

    UnicodeString fileName_;
};
