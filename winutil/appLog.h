// A program's own log (the application's, a setup or uninstallation without windows):
// one line per event, with date and time; error lines carry "!ERROR!" so that the log
// viewer can list them. Each line is appended and the file
// closed again, so that the viewer always reads what was written.
//
// A new log is UTF-8 with a byte-order mark. A line goes into an existing log in that log's
// own encoding, by its first bytes: UTF-8 after a UTF-8 mark, UTF-16LE after a UTF-16LE mark
// (as "save as ..." of the log viewer may have written it), and the ANSI code page when the
// log has no mark (characters the code page lacks become "?"). When the log's last line has
// no line break (a write cut short), the new line starts on a line of its own.
#pragma once

#include "UString.h"

// The size past which rotateLog starts a new log: 10 MB.
constexpr long long appLogRotateBytes = 10LL * 1024 * 1024;

// The name the older log gets: "vantrelDL.log" -> "vantrelDL.1.log".
UnicodeString rotatedLogName(const UnicodeString& fileName);

// When the log is larger than `limit` bytes, renames it to rotatedLogName (replacing an
// older one: one is kept), so that the next line begins a new log. True when it was renamed;
// a log that cannot be renamed stays and is appended to.
bool rotateLog(const UnicodeString& fileName, long long limit = appLogRotateBytes);

class TAppLog {
public:
    // An empty name: nothing is written.
    explicit TAppLog(UnicodeString fileName = UnicodeString()) : fileName_(std::move(fileName)) {}
    const UnicodeString& fileName() const { return fileName_; }
    // False when the line could not be written (the program goes on without it).
    bool info(const UnicodeString& text);
    bool error(const UnicodeString& text);
    // A memo line or a message as one log line (SingleLine), an error line when `isError`.
    bool entry(bool isError, const UnicodeString& text);
    // True when lines can be appended to the file: it opens (and is made when missing), it is
    // not a folder, a link or a file with a second name. Nothing is written.
    bool canAppend() const;

private:
    bool append(const UnicodeString& text);
    UnicodeString fileName_;
};
