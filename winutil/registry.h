// Program lookup through the shell and the registry: document programs, key defaults, the web browser.
#pragma once

#include "UString.h"

#include <windows.h>

#include <functional>

// The program that opens files with `extension` (with its dot, ".HTML"), found by asking the
// shell about an empty probe file in the temporary folder; the probe is gone afterwards.
// Returns FindExecutableW's code (above 32 on success); `program` gets the program's full
// path, or the empty string.
int FindExecutableEx(UnicodeString extension, UnicodeString& program);

// The default (unnamed) string value of root\keyPath, opened read-only; the empty string
// when the key does not open or has no default value. A default value that is not a string
// raises ERegistryException.
UnicodeString readRegistryValue(HKEY root, UnicodeString keyPath);

// The browser: the program that opens ".HTML" files, otherwise the command line registered
// under HKEY_CLASSES_ROOT\htmlfile\shell\open\command exactly as it is stored. When neither
// is there, shows a message box (string 1311) and the result is the empty string.
UnicodeString getDefaultBrowserPath();

// What openInBrowser tells the user when there is no browser, unless its caller gives a text.
UnicodeString noBrowserText();

// Opens `url` in the browser of getDefaultBrowserPath, through WinExec with SW_SHOW. False,
// after a message box with `noBrowser` (and an OK button), when there is none; true when the
// command was issued (not that the browser started).
bool openInBrowser(UnicodeString url, const UnicodeString& noBrowser = noBrowserText());

// The command line that starts `browser` (a program path or a registered command line) with
// `url` as its last argument, in the ANSI code page. A program path, also the one at the
// start of an unquoted command line, is put in quotes, so that a path with blanks cannot
// start another program; the address is quoted and cannot end its quotes early.
AnsiString browserCommandLine(const UnicodeString& browser, const UnicodeString& url);

// The same decisions with the platform's answers passed in, so that tests can vary them.
struct TBrowserLookup {
    // Asked first for ".HTML"; same contract as FindExecutableEx.
    std::function<int(UnicodeString extension, UnicodeString& program)> findExecutable = FindExecutableEx;
    // Where the registered command line is looked for next.
    HKEY root = HKEY_CLASSES_ROOT;
    UnicodeString commandKey = _D("htmlfile\\shell\\open\\command");
};
UnicodeString getDefaultBrowserPath(const TBrowserLookup& lookup);
// `launch` is handed the command line; production starts it with WinExec and SW_SHOW.
bool openInBrowser(UnicodeString url, const TBrowserLookup& lookup,
                   const std::function<void(const AnsiString& commandLine)>& launch,
                   const UnicodeString& noBrowser = noBrowserText());
