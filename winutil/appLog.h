// A program's own log (the application's, a setup or uninstallation without windows):
// one line per event, with date and time; error lines carry "!ERROR!" so that the log
// viewer can list them. Each line is appended and the file
// closed again, so that the viewer always reads what was written.
#pragma once

#include "UString.h"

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
