// The installation run's record of what it moved aside and what temporaries it writes.
#include "winutil/setupJournal.h"
#include "product/names.h"

#include "Classes.h"
#include "SysUtils.h"

#include <windows.h>

#include <string>

// Keeps a line-by-line text record of an installation run and later uses it to decide which files
// may be deleted. The writer creates the file, puts the header first and then appends one flushed
// line per event. The reader checks the header and turns each well-formed line back into a record
// entry, silently dropping the others. The clean-up at the end reads the record, compares each
// moved-aside copy with its recorded size and time, and deletes what matches. Writer and reader
// share the header, the separator and the field order, so these must change together.
const wchar_t* const setupJournalName = product::setupJournalFile;

namespace {

// Compared as a whole first line: after any change here, records written earlier read as foreign
// and their leftovers stay.
const char* const header = "vantrelDL setup journal 1";
// A field separator no file name can hold.
const wchar_t separator = L'|';
// The record of eight files is a few hundred bytes; anything far larger is not ours.
const unsigned long long largestRecord = 64 * 1024;

UnicodeString recordPath(const UnicodeString& folder) { return IncludeTrailingPathDelimiter(folder) + setupJournalName; }

// A name of a file directly in the folder: no path, no stream, no device-like dots.
bool isPlainName(const UnicodeString& name)
{
    if (name.IsEmpty() || name == _D(".") || name == _D("..")) return false;
    for (WideChar c : name.str())
        if (c == L'\\' || c == L'/' || c == L':' || c < 32) return false;
    return true;
}

// Ignores case and needs at least one character before the tail: "a.old" ends with ".old", but
// ".old" alone does not. SubString counts from 1, so for "a.old" the tail starts at 5 - 4 + 1 = 2.
bool endsWith(const UnicodeString& text, const UnicodeString& tail)
{
    return text.Length() > tail.Length() && SameText(text.SubString(text.Length() - tail.Length() + 1, tail.Length()), tail);
}

// Empty fields are kept, so the count of fields is exact: "a||b" gives three, and an empty line
// gives one empty field.
std::vector<UnicodeString> split(const UnicodeString& line)
{
    std::vector<UnicodeString> fields(1);
    for (WideChar c : line.str()) {
        if (c == separator) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// Accepts decimal digits only, at most 20, the length of the largest 64-bit value. On false
// `value` may hold a partial result, so callers must drop it.
bool toNumber(const UnicodeString& text, unsigned long long& value)
{
    if (text.IsEmpty() || text.Length() > 20) return false;
    value = 0;
    for (WideChar c : text.str()) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<unsigned long long>(c - L'0');
    }
    return true;
}

UnicodeString number(unsigned long long value) { return UnicodeString(std::to_wstring(value).c_str()); }

// One line of the record into `record`; lines that do not name plain files are dropped.
void readLine(const UnicodeString& line, SetupJournalRecord& record)
{
    std::vector<UnicodeString> f = split(line);
    if (f.size() == 5 && f[0] == _D("moved")) {
        SetupJournalRecord::Moved m{f[1], f[2], {}};
        // The moved-aside name is the installed name with an ending of ours.
        if (isPlainName(m.name) && isPlainName(m.asideName) && endsWith(m.asideName, _D(".old")) &&
            SameText(m.asideName.SubString(1, m.name.Length()), m.name) && toNumber(f[3], m.stamp.size) &&
            toNumber(f[4], m.stamp.writeTime))
            record.moved.push_back(m);
    } else if (f.size() == 2 && f[0] == _D("temporary")) {
        if (isPlainName(f[1]) && endsWith(f[1], _D(".zip"))) record.temporaries.push_back(f[1]);
    } else if (f.size() == 1 && f[0] == _D("committed")) {
        record.committed = true;
    }
}

}  // namespace

bool plainFileStamp(const UnicodeString& path, FileStamp& stamp)
{
    // The attributes are those of a link itself, not of its target, which is how the reparse point
    // test can see it.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    // High 1 and low 5 give 4294967301.
    stamp.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.writeTime = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    return true;
}

JournalRead readSetupJournal(const UnicodeString& folder, SetupJournalRecord& record)
{
    record = SetupJournalRecord();
    const UnicodeString path = recordPath(folder);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return JournalRead::none;
    FileStamp stamp;
    std::string bytes;
    // The size is tested before the read, so a huge file of this name is never loaded.
    if (!plainFileStamp(path, stamp) || stamp.size > largestRecord || !fileio::readAll(path, bytes))
        return JournalRead::foreign;
    std::vector<std::string> lines(1);
    for (char c : bytes) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    if (lines.front() != header) return JournalRead::foreign;
    // A last line cut short by a killed run is parsed too: with a field missing it is dropped, and
    // with a shortened time its stamp no longer matches the file.
    for (size_t i = 1; i < lines.size(); ++i) readLine(UnicodeString::fromUtf8(lines[i]), record);
    return JournalRead::read;
}

bool isRecordedAside(const UnicodeString& folder, const SetupJournalRecord::Moved& moved)
{
    FileStamp now;
    return plainFileStamp(IncludeTrailingPathDelimiter(folder) + moved.asideName, now) && now == moved.stamp;
}

bool SetupJournalWriter::start(const UnicodeString& folder)
{
    file_.reset();
    path_ = recordPath(folder);
    // Readers may look; nobody may change or remove it while the run keeps it.
    file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // CREATE_NEW also fails when a record exists. The writer then holds no handle, so a later
    // remove() leaves that record alone.
    if (!file_) return false;
    if (line(UnicodeString::fromUtf8(header))) return true;
    remove();
    return false;
}

bool SetupJournalWriter::line(const UnicodeString& text)
{
    if (!file_) return false;
    const std::string bytes = text.toUtf8() + "\r\n";
    DWORD written = 0;
    // The flush comes before the return, so a caller that waits for true can rely on the line
    // surviving a killed run.
    return WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file_.get());
}

bool SetupJournalWriter::moved(const SetupJournalRecord::Moved& m)
{
    return line(_D("moved|") + m.name + _D("|") + m.asideName + _D("|") + number(m.stamp.size) + _D("|") +
                number(m.stamp.writeTime));
}

bool SetupJournalWriter::temporary(const UnicodeString& name) { return line(_D("temporary|") + name); }

bool SetupJournalWriter::committed() { return line(_D("committed")); }

void SetupJournalWriter::remove()
{
    if (!file_) return;
    // The handle was opened without delete sharing, so it must be closed before the file can be
    // deleted.
    file_.reset();
    DeleteFileW(path_.c_str());
}

std::vector<UnicodeString> removeSetupLeftovers(const UnicodeString& folder)
{
    std::vector<UnicodeString> stayed;
    SetupJournalRecord record;
    if (readSetupJournal(folder, record) != JournalRead::read) return stayed;
    const UnicodeString base = IncludeTrailingPathDelimiter(folder);
    std::vector<UnicodeString> ours;
    for (const SetupJournalRecord::Moved& m : record.moved)
        if (isRecordedAside(folder, m)) ours.push_back(base + m.asideName);
    FileStamp stamp;
    for (const UnicodeString& name : record.temporaries)
        if (plainFileStamp(base + name, stamp)) ours.push_back(base + name);
    for (const UnicodeString& file : ours) {
        // DeleteFileW refuses a read-only file, so the attributes are cleared first.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(file.c_str())) stayed.push_back(file);
    }
    // Without the record nothing would tell the rest from the user's files: it stays
    // until all that it names is gone.
    if (stayed.empty()) DeleteFileW((base + setupJournalName).c_str());
    return stayed;
}
