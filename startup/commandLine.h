// The setup program's command line: the relaunch marker and the switches of unattended
// installations (/S, /D=, /LOG=, ...), parsed without looking at the machine.
#pragma once

#include "UString.h"

#include <windows.h>

struct SetupSwitches {
    enum class Scope { Default, AllUsers, CurrentUser };

    // The first argument is "second" (any letter case). Start-up trusts it only in a process
    // that holds a full administrator token; elsewhere it is a first start.
    bool relaunched = false;
    bool silent = false;       // /S: no window at all
    bool help = false;         // /? or /HELP
    bool folderGiven = false;  // /D=<folder>, taken to the end of the command line
    UnicodeString folder;
    UnicodeString logFile;     // /LOG=<file>
    Scope scope = Scope::Default;  // /ALLUSERS or /CURRENTUSER
    bool noDesktopIcon = false;    // /NODESKTOPICON
    bool noStartMenu = false;      // /NOSTARTMENU
    bool start = false;            // /START: start the program after a silent installation
    LCID language = 0;             // /LANG=en|de as a locale id; 0: the system's language
    bool allowDowngrade = false;         // /ALLOWDOWNGRADE: install over a newer version
    bool closeApplications = false;      // /CLOSEAPPLICATIONS: ask a running vantrelDL to close
    bool noRestartApplications = false;  // /NORESTARTAPPLICATIONS: do not start it again afterwards
    // Everything after the program name (after the relaunch words in a relaunched
    // instance), as typed: what a relaunch passes on.
    UnicodeString switchText;
    // Not empty when the command line is refused: the argument that was not understood.
    UnicodeString error;
    // Where the /LOG= word stands in switchText (0-based, with its quotes); length 0: none.
    int logWordAt = 0;
    int logWordLength = 0;

    // True when any switch was given; a command line without switches runs the wizard
    // exactly as before.
    bool anySwitch() const;
};

// Parses a whole command line as GetCommandLineW gives it (the program name first).
// Every word after the program's name (and after the relaunch words, which count only
// as the first ones) must be a known switch; anything else ("-S", a stray word) is refused.
SetupSwitches parseSetupCommandLine(const UnicodeString& commandLine);

// Makes /LOG= a full path, read against this process's current folder, in `logFile` and in
// `switchText` alike, so that an elevated relaunch (which starts in the setup's own folder)
// is handed the same file. /D= needs no expansion: it is only ever taken as a full path.
// Call it once, in the first instance; a full path stays as it is.
void expandPathSwitches(SetupSwitches& switches);

// The text that /? shows (and the README lists): the switches and the exit codes.
UnicodeString setupUsageText();
