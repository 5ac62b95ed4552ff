// The installation run's record of the backups it keeps and the temporaries it writes.
#include "winutil/setupJournal.h"
#include "winutil/folders.h"
#include "winutil/installedProgramEntry.h"
#include "winutil/trace.h"
#include "product/names.h"
#include "product/payloadFileList.h"

#include "Classes.h"
#include "SysUtils.h"

#include <shlobj.h>

#include <cstdio>
#include <string>

const wchar_t* const setupJournalName = product::setupJournalFile;
const wchar_t* const damagedJournalSuffix = L".damaged";

namespace {

// The second version gave every line its checksum; a record of the first is damaged.
const char* const header = "vantrelDL setup journal 2";
// A field separator no file name can hold.
const wchar_t separator = L'|';
// The record of eight files and their links is a few kilobytes; anything far larger is not ours.
const unsigned long long largestRecord = 64 * 1024;

UnicodeString recordPath(const UnicodeString& folder) { return IncludeTrailingPathDelimiter(folder) + setupJournalName; }

// CRC-32 (the polynomial of zip and PNG) of a line's text, written as 8 hex digits after it.
unsigned long crc32Of(const std::string& bytes)
{
    unsigned long crc = 0xFFFFFFFFul;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFul;
}

std::string checked(const std::string& text)
{
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32Of(text));
    return text + "|" + crc;
}

// The text of a checked line; false when its checksum does not match.
bool unchecked(const std::string& line, std::string& text)
{
    const size_t bar = line.rfind('|');
    if (bar == std::string::npos || line.size() - bar != 9) return false;
    text = line.substr(0, bar);
    return checked(text) == line;
}

// Ignores case and needs at least one character before the tail: "a.old" ends with ".old", but
// ".old" alone does not. SubString counts from 1, so for "a.old" the tail starts at 5 - 4 + 1 = 2.
bool endsWith(const UnicodeString& text, const UnicodeString& tail)
{
    return text.Length() > tail.Length() && SameText(text.SubString(text.Length() - tail.Length() + 1, tail.Length()), tail);
}

// A name of a file directly in the folder: no path, no stream, no device-like dots.
bool isPlainName(const UnicodeString& name)
{
    if (name.IsEmpty() || name == _D(".") || name == _D("..")) return false;
    for (WideChar c : name.str())
        if (c == L'\\' || c == L'/' || c == L':' || c < 32) return false;
    return true;
}

// The files a run installs in the program folder: the payload and the two INI files.
bool isInstalledName(const UnicodeString& name)
{
    for (const wchar_t* file : product::payloadFileNames)
        if (SameText(name, file)) return true;
    return SameText(name, UnicodeString(product::programName) + _D(".ini")) || SameText(name, _D("unInstall.ini"));
}

// The links a run makes: "vantrelDL.lnk" on either desktop, "vantrelDL.lnk" and
// "uninstall.lnk" in the product's start-menu folder of either scope.
}  // namespace

bool isProductLinkPath(const UnicodeString& path)
{
    if (path.Pos(_D("..")) != 0 || path.Length() < 4 || path[2] != _D(':') || path[3] != _D('\\')) return false;
    const UnicodeString link = UnicodeString(product::programName) + _D(".lnk");
    const UnicodeString menu = UnicodeString(product::companyName) + _D("\\") + product::programName + _D("\\");
    for (int csidl : {CSIDL_DESKTOP, CSIDL_COMMON_DESKTOPDIRECTORY}) {
        const UnicodeString folder = getSystemPath(csidl);
        if (folder.Length() > 1 && SameText(path, IncludeTrailingPathDelimiter(folder) + link)) return true;
    }
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        const UnicodeString folder = getSystemPath(csidl);
        if (folder.Length() <= 1) continue;
        const UnicodeString base = IncludeTrailingPathDelimiter(folder) + menu;
        if (SameText(path, base + link) || SameText(path, base + _D("uninstall.lnk"))) return true;
    }
    return false;
}

namespace {

// What a record may name as a file the run replaces.
bool isReplaceable(const UnicodeString& name) { return isPlainName(name) ? isInstalledName(name) : isProductLinkPath(name); }

// `name` is `file` followed by `ending` or by ".<n>" and `ending` (n from 1 to 99).
bool isNumberedVariant(const UnicodeString& name, const UnicodeString& file, const UnicodeString& ending)
{
    if (!SameText(name.SubString(1, file.Length()), file) || !endsWith(name, ending)) return false;
    const UnicodeString middle = name.SubString(file.Length() + 1, name.Length() - file.Length() - ending.Length());
    if (middle.IsEmpty()) return true;
    if (middle.Length() < 2 || middle.Length() > 3 || middle[1] != _D('.') || middle[2] == _D('0')) return false;
    for (int i = 2; i <= middle.Length(); ++i)
        if (middle[i] < _D('0') || middle[i] > _D('9')) return false;
    return true;
}

// A temporary is an installed file's or a link's name with ".new" (numbered when taken),
// or an installed file's ".zip".
bool isTemporaryName(const UnicodeString& name)
{
    if (isPlainName(name))
        for (const wchar_t* file : product::payloadFileNames)
            if (SameText(name, UnicodeString(file) + _D(".zip"))) return true;
    if (!endsWith(name, _D(".new"))) return false;
    const UnicodeString file = name.SubString(1, name.Length() - 4);
    if (isReplaceable(file)) return true;
    const int dot = file.LastDelimiter(_D("."));
    if (dot <= 1) return false;
    const UnicodeString base = file.SubString(1, dot - 1);
    return isReplaceable(base) && isNumberedVariant(name, base, _D(".new"));
}

}  // namespace

bool mayRecordOutsideFolder(const UnicodeString& path) { return isProductLinkPath(path) || (!isPlainName(path) && isTemporaryName(path)); }

namespace {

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

SetupJournalRecord::Temporary* temporaryNamed(SetupJournalRecord& record, const UnicodeString& name)
{
    for (SetupJournalRecord::Temporary& t : record.temporaries)
        if (SameText(t.name, name)) return &t;
    return nullptr;
}

// One line of the record into `record`; lines that do not name files of ours are dropped.
void readLine(const UnicodeString& line, SetupJournalRecord& record)
{
    std::vector<UnicodeString> f = split(line);
    if (f.size() == 7 && f[0] == _D("backup")) {
        SetupJournalRecord::Moved m{f[1], f[2], {}, {}};
        // The backup's name is the installed name with an ending of ours.
        if (isReplaceable(m.name) && isNumberedVariant(m.asideName, m.name, _D(".old")) &&
            toNumber(f[3], m.stamp.size) && toNumber(f[4], m.stamp.writeTime) && toNumber(f[5], m.identity.volume) &&
            toNumber(f[6], m.identity.index))
            record.moved.push_back(m);
    } else if (f.size() == 3 && f[0] == _D("temporary")) {
        SetupJournalRecord::Temporary t;
        t.name = f[1];
        if (isTemporaryName(t.name) && toNumber(f[2], t.announced) && !temporaryNamed(record, t.name))
            record.temporaries.push_back(t);
    } else if (f.size() == 4 && f[0] == _D("made")) {
        // Only for a temporary announced before.
        SetupJournalRecord::Temporary* t = temporaryNamed(record, f[1]);
        FileIdentity id;
        if (t && toNumber(f[2], id.volume) && toNumber(f[3], id.index)) t->identity = id;
    } else if (f.size() == 3 && f[0] == _D("entry")) {
        // Only this product's own key, in the scope the snapshot is of; the first line is
        // the entry as it was before the run.
        if (!f[1].IsEmpty() && f[1] == entryKeyFor(f[2]) && record.entryBefore.IsEmpty()) record.entryBefore = f[2];
    } else if (f.size() == 1 && f[0] == _D("committed")) {
        record.committed = true;
    }
}

bool exists(const UnicodeString& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

UnicodeString entryKeyFor(const UnicodeString& snapshot)
{
    const UnicodeString scope = snapshot.SubString(1, 8);
    const UnicodeString root = scope == _D("entry u ")   ? _D("HKEY_CURRENT_USER\\")
                               : scope == _D("entry m ") ? _D("HKEY_LOCAL_MACHINE\\")
                                                         : UnicodeString();
    return root.IsEmpty() ? root : root + installedProgramKey;
}

bool isDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

SetupStepSeam& setupStepSeam()
{
    static SetupStepSeam seam;
    return seam;
}

DWORD setupStep(const UnicodeString& step, const UnicodeString& path)
{
    const SetupStepSeam& seam = setupStepSeam();
    if (!seam) return 0;
    DWORD error = seam(step, path);
    if (error != 0) SetLastError(error);
    return error;
}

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

bool handleIdentity(HANDLE file, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

FileIdentity plainFileIdentity(const UnicodeString& path)
{
    FileIdentity identity;
    FileStamp stamp;
    if (!plainFileStamp(path, stamp)) return identity;
    // No access asked: a file that another program holds open still shows who it is.
    unique_hfile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || !handleIdentity(file.get(), identity)) return FileIdentity();
    return identity;
}

UnicodeString journalPath(const UnicodeString& folder, const UnicodeString& name)
{
    return isPlainName(name) ? IncludeTrailingPathDelimiter(folder) + name : name;
}

JournalRead readSetupJournal(const UnicodeString& folder, SetupJournalRecord& record)
{
    record = SetupJournalRecord();
    const UnicodeString path = recordPath(folder);
    if (!exists(path)) return JournalRead::none;
    // Only a plain file with no second name, which only the run that made it could write.
    unique_hfile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || info.nNumberOfLinks != 1 ||
        info.nFileSizeHigh != 0 || info.nFileSizeLow > largestRecord)
        return JournalRead::damaged;
    std::string bytes(info.nFileSizeLow, '\0');
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), &bytes[0], info.nFileSizeLow, &got, nullptr) || got != bytes.size()))
        return JournalRead::damaged;
    // Empty: the run that made it was killed before its first line, so it did nothing yet;
    // a record that names nothing (and then goes like any other).
    if (bytes.empty()) return JournalRead::read;
    // Complete lines end in CR LF; what follows the last one is a line torn by a kill.
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    std::string text;
    if (lines.empty() || !unchecked(lines.front(), text) || text != header) return JournalRead::damaged;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!unchecked(lines[i], text)) {
            // The last line may be one the disk did not get whole; one before it is damage.
            if (i + 1 == lines.size() && at == bytes.size()) break;
            record = SetupJournalRecord();
            return JournalRead::damaged;
        }
        readLine(UnicodeString::fromUtf8(text), record);
    }
    return JournalRead::read;
}

UnicodeString keepDamagedJournal(const UnicodeString& folder)
{
    const UnicodeString path = recordPath(folder);
    UnicodeString kept = path + damagedJournalSuffix;
    for (int i = 1; exists(kept) && i < 1000; ++i) kept = path + damagedJournalSuffix + _D(".") + UnicodeString(i);
    if (exists(kept) || setupStep(_D("keep damaged"), path) != 0) return UnicodeString();
    // No replacing: whatever holds the name stays; a link is renamed itself, not what it names.
    return MoveFileExW(path.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH) ? kept : UnicodeString();
}

bool isRecordedAside(const UnicodeString& folder, const SetupJournalRecord::Moved& moved)
{
    const UnicodeString path = journalPath(folder, moved.asideName);
    FileStamp now;
    if (!plainFileStamp(path, now) || !(now == moved.stamp)) return false;
    return !moved.identity.known() || plainFileIdentity(path) == moved.identity;
}

bool isRecordedTemporary(const UnicodeString& folder, const SetupJournalRecord::Temporary& temporary)
{
    const UnicodeString path = journalPath(folder, temporary.name);
    if (temporary.identity.known()) return plainFileIdentity(path) == temporary.identity;
    // Killed between making it and recording it: nothing was written into it yet.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || data.nFileSizeHigh != 0 ||
        data.nFileSizeLow != 0)
        return false;
    const unsigned long long created =
        (static_cast<unsigned long long>(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
    // File systems keep their times more coarsely than the system clock (FAT: 10 ms for
    // the creation time, Wine: whole seconds on some); two seconds cover both.
    const unsigned long long slack = 2ull * 10000000ull;
    return created + slack >= temporary.announced;
}

bool SetupJournalWriter::start(const UnicodeString& folder)
{
    file_.reset();
    path_ = recordPath(folder);
    if ((error_ = setupStep(_D("start record"), path_)) != 0) return false;
    // Readers may look; nobody may change or remove it while the run keeps it.
    file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file_) {
        error_ = GetLastError();
        return false;
    }
    if (line(UnicodeString::fromUtf8(header))) return true;
    const DWORD error = error_;
    remove();
    error_ = error;
    return false;
}

bool SetupJournalWriter::line(const UnicodeString& text)
{
    if (!file_) {
        error_ = ERROR_INVALID_HANDLE;
        return false;
    }
    if ((error_ = setupStep(_D("record line"), text)) != 0) return false;
    const std::string bytes = checked(text.toUtf8()) + "\r\n";
    DWORD written = 0;
    // Handed to the system, not flushed: see the rule at the head of the header.
    if (WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size()) {
        unflushed_ = true;
        return true;
    }
    error_ = GetLastError();
    if (error_ == 0) error_ = ERROR_HANDLE_DISK_FULL;  // a short write
    return false;
}

bool SetupJournalWriter::flush(const wchar_t* phase)
{
    if (!file_) {
        error_ = ERROR_INVALID_HANDLE;
        return false;
    }
    if (!unflushed_) return true;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const bool flushed = FlushFileBuffers(file_.get()) != FALSE;
    if (!flushed) error_ = GetLastError();
    QueryPerformanceCounter(&end);
    const long long micro = (end.QuadPart - start.QuadPart) * 1000000 / (frequency.QuadPart ? frequency.QuadPart : 1);
    write2logFile(_D("setup journal: flush ") + UnicodeString(++flushes_) + _D(" (") + phase + _D(") ") + UnicodeString(micro) + _D(" us") + (flushed ? _D("") : _D(", failed")),
                  false);
    if (!flushed) return false;
    unflushed_ = backupUnflushed_ = false;
    return true;
}

bool SetupJournalWriter::moved(const SetupJournalRecord::Moved& m)
{
    backupUnflushed_ = true;
    return line(_D("backup|") + m.name + _D("|") + m.asideName + _D("|") + number(m.stamp.size) + _D("|") +
                number(m.stamp.writeTime) + _D("|") + number(m.identity.volume) + _D("|") + number(m.identity.index));
}

bool SetupJournalWriter::announceTemporary(const UnicodeString& name, unsigned long long now)
{
    return line(_D("temporary|") + name + _D("|") + number(now));
}

bool SetupJournalWriter::temporaryMade(const UnicodeString& name, const FileIdentity& identity)
{
    return line(_D("made|") + name + _D("|") + number(identity.volume) + _D("|") + number(identity.index));
}

bool SetupJournalWriter::entry(const UnicodeString& snapshot)
{
    const UnicodeString key = entryKeyFor(snapshot);
    if (key.IsEmpty() || snapshot.Pos(_D("|")) != 0) {
        error_ = ERROR_INVALID_PARAMETER;
        return false;
    }
    return line(_D("entry|") + key + _D("|") + snapshot) && flush(L"entry");
}

bool SetupJournalWriter::committed() { return line(_D("committed")) && flush(L"commit"); }

void SetupJournalWriter::remove()
{
    if (!file_) return;
    file_.reset();
    if (setupStep(_D("remove record"), path_) == 0) DeleteFileW(path_.c_str());
}

std::vector<UnicodeString> removeSetupLeftovers(const UnicodeString& folder, UnicodeString& damagedKeptAs,
                                                const FileIdentity& later, bool onlyLater)
{
    std::vector<UnicodeString> stayed;
    damagedKeptAs = UnicodeString();
    SetupJournalRecord record;
    switch (readSetupJournal(folder, record)) {
    case JournalRead::none: return stayed;
    case JournalRead::damaged:
        if (onlyLater) return stayed;
        // Nothing in it can be trusted; kept for whoever wants to look, it blocks nothing.
        damagedKeptAs = keepDamagedJournal(folder);
        if (damagedKeptAs.IsEmpty()) stayed.push_back(recordPath(folder));
        return stayed;
    case JournalRead::read: break;
    }
    std::vector<UnicodeString> ours;
    for (const SetupJournalRecord::Moved& m : record.moved)
        if (isRecordedAside(folder, m)) ours.push_back(journalPath(folder, m.asideName));
    for (const SetupJournalRecord::Temporary& t : record.temporaries)
        if (isRecordedTemporary(folder, t)) ours.push_back(journalPath(folder, t.name));
    bool deferred = false;
    for (const UnicodeString& file : ours) {
        if (later.known() && (plainFileIdentity(file) == later) != onlyLater) {
            deferred = true;
            continue;
        }
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (setupStep(_D("delete leftover"), file) != 0 || !DeleteFileW(file.c_str())) stayed.push_back(file);
    }
    // Without the record nothing would tell the rest from the user's files: it stays
    // until all that it names is gone.
    if (stayed.empty() && !deferred) DeleteFileW(recordPath(folder).c_str());
    return stayed;
}
