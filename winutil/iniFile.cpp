/*
 * Reads and writes lists, numbers, booleans and text as keys of one INI section. The constructors
 * settle whether there is an INI file at all; the methods test that pointer before they use it.
 * Numbers and booleans are stored as text and converted on reading, with the caller's default
 * covering text that does not convert. Both kinds of list share one layout, a count key and
 * numbered item keys, so a reader must build its key names with the same helpers as the writer.
 */
#include "winutil/iniFile.h"
#include "Dialogs.h"

namespace {

// Blocks until the user presses OK. Methods that must fail quietly return false without calling
// this.
void showIniError(const EIniFileException& error)
{
    MessageDlg(error.Message, mtError, TMsgDlgButtons{mbOK}, 0);
}

// With prefix "files" and index 2 the key is "files_idx_2". The count key has no separator:
// "filescount". Changing either form makes lists already stored unreadable.
UnicodeString itemKey(const UnicodeString& prefix, long long index) { return prefix + _D("_idx_") + IntToStr(index); }

// An array, not a UnicodeString: it must be converted before a literal can be added to it.
const WideChar vectorPrefix[] = _D("cnt_");

}  // namespace

TReadStringListFromIniFile::TReadStringListFromIniFile(TIniFile* iniFile, const UnicodeString& section, bool)
    : iniFile_(iniFile), section_(section)
{
}

TReadStringListFromIniFile::TReadStringListFromIniFile(const UnicodeString& fileName, const UnicodeString& section,
                                                       bool)
    : section_(section), fileName_(fileName)
{
    // iniFile_ stays null here, which is the state the other methods test for.
    if (fileName.IsEmpty()) return;
    try {
        // When the constructor of TIniFile throws, nothing is assigned and iniFile_ stays null.
        iniFile_ = std::make_unique<TIniFile>(fileName);
    } catch (const EIniFileException& error) {
        showIniError(error);
    }
}

TReadStringListFromIniFile::~TReadStringListFromIniFile() = default;

UnicodeString TReadStringListFromIniFile::listPrefix(const UnicodeString& prefix) const
{
    return prefix.IsEmpty() ? section_ : prefix;
}

// The caller must have checked iniFile_. Zero and negative counts come back unchanged, and the
// callers' loops then do not run.
int TReadStringListFromIniFile::boundedCount(int count) const
{
    if (count <= 0) return count;
    TStringList keys;
    iniFile_->ReadSection(section_, &keys);
    // The limit includes the count key and unrelated keys. In a section of 4 keys a stored count
    // of 5000 becomes 4, while a count of 3 stays 3.
    return count < keys.Count() ? count : keys.Count();
}

int TReadStringListFromIniFile::readStringListFromIniFile(TStringList* target, const UnicodeString& prefix)
{
    if (!iniFile_ || !target) return 0;
    const UnicodeString p = listPrefix(prefix);
    int count = 0;
    // The reset keeps the result independent of whatever a failed conversion left in the variable.
    if (!TryStrToInt(iniFile_->ReadString(section_, p + _D("count"), _D("0")), count)) count = 0;
    count = boundedCount(count);
    target->Clear();
    for (int i = 0; i < count; ++i) target->Add(iniFile_->ReadString(section_, itemKey(p, i), UnicodeString()));
    return count;
}

bool TReadStringListFromIniFile::writeStringListToIniFile(TStringList* source, const UnicodeString& prefix,
                                                          bool silent)
{
    if (!iniFile_ || !source) return false;
    const UnicodeString p = listPrefix(prefix);
    try {
        iniFile_->WriteString(section_, p + _D("count"), IntToStr(source->Count()));
        // Indexes run from 0 to count - 1, the same range the reader asks for.
        for (int i = 0; i < source->Count(); ++i) iniFile_->WriteString(section_, itemKey(p, i), source->Get(i));
    } catch (const EIniFileException& error) {
        if (!silent) showIniError(error);
        return false;
    }
    return true;
}

int TReadStringListFromIniFile::readIntFromIni(const UnicodeString& key, int defaultValue)
{
    if (!iniFile_) return defaultValue;
    int value = 0;
    // The default travels through the file call as text. With default 7, a missing key yields "7"
    // and converts back to 7; a stored "abc" fails to convert and gives 7 as well.
    return TryStrToInt(iniFile_->ReadString(section_, key, IntToStr(defaultValue)), value) ? value : defaultValue;
}

bool TReadStringListFromIniFile::writeInt(const UnicodeString& key, int value)
{
    if (!iniFile_) return false;
    try {
        iniFile_->WriteString(section_, key, IntToStr(value));
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

bool TReadStringListFromIniFile::readBoolFromIni(const UnicodeString& key, bool defaultValue)
{
    if (!iniFile_) return defaultValue;
    // A missing key yields "1" or "0", which the integer branch below turns back into the default.
    const UnicodeString text = iniFile_->ReadString(section_, key, defaultValue ? _D("1") : _D("0"));
    const UnicodeString upper = text.UpperCase();
    if (upper == _D("TRUE")) return true;
    if (upper == _D("FALSE")) return false;
    int value = 0;
    if (!TryStrToInt(text, value)) return defaultValue;
    // "2" gives true; "0" and "-1" give false.
    return value > 0;
}

UnicodeString TReadStringListFromIniFile::readString(const UnicodeString& key, const UnicodeString& defaultValue)
{
    if (!iniFile_) return defaultValue;
    return iniFile_->ReadString(section_, key, defaultValue);
}

bool TReadStringListFromIniFile::writeString(const UnicodeString& key, const UnicodeString& value)
{
    if (!iniFile_) return false;
    try {
        iniFile_->WriteString(section_, key, value);
    } catch (const EIniFileException& error) {
        showIniError(error);
        return false;
    }
    return true;
}

void TReadStringListFromIniFile::readStdStringVecFromIniFile(std::vector<UnicodeString>& target)
{
    if (!iniFile_) return;
    // A missing or non-integer count arrives as 0, so the vector ends up empty.
    const int count = boundedCount(readIntFromIni(UnicodeString(vectorPrefix) + _D("count"), 0));
    target.clear();
    for (int i = 0; i < count; ++i)
        target.push_back(iniFile_->ReadString(section_, itemKey(vectorPrefix, i), UnicodeString()));
}

bool TReadStringListFromIniFile::writeStdStringVecToIniFile(std::vector<UnicodeString>& source)
{
    if (!iniFile_) return false;
    try {
        iniFile_->WriteString(section_, UnicodeString(vectorPrefix) + _D("count"),
                              UnicodeString(static_cast<long long>(source.size())));
    } catch (const EIniFileException&) {
        return false;
    }
    for (size_t i = 0; i < source.size(); ++i)
        iniFile_->WriteString(section_, itemKey(vectorPrefix, static_cast<long long>(i)), source[i]);
    return true;
}

bool TReadStringListFromIniFile::sectionExists(const UnicodeString& sectionName)
{
    return iniFile_ && iniFile_->SectionExists(sectionName);
}

bool TReadStringListFromIniFile::readSection(const UnicodeString& sectionName, TStrings* target)
{
    if (!iniFile_ || !target) return false;
    iniFile_->ReadSection(sectionName, target);
    // A section without keys and a section that does not exist both give false.
    return target->Count() > 0;
}

bool TReadStringListFromIniFile::keyExists(const UnicodeString& key)
{
    if (!iniFile_) return false;
    TStringList keys;
    // Lists the key names instead of reading the value, so a key with an empty value still counts
    // as present.
    iniFile_->ReadSection(section_, &keys);
    for (int i = 0; i < keys.Count(); ++i)
        if (keys[i] == key) return true;
    return false;
}

bool TReadStringListFromIniFile::deleteKey(const UnicodeString& key)
{
    // Also covers the object without INI file, so iniFile_ is not null below. A key that differs
    // only in letter case is not deleted.
    if (!keyExists(key)) return false;
    try {
        iniFile_->DeleteKey(section_, key);
    } catch (const EIniFileException&) {
        // Reporting success here would leave the caller believing the key is gone.
        return false;
    }
    return true;
}
