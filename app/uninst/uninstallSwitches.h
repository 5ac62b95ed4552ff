// The uninstaller's command line: /S and /LOG=, and where a silent uninstallation's log may
// be written (the setup's rules: winutil/logFileRules.h).
#pragma once

#include "UString.h"

#include <vector>

// /S: no window; the confirmation counts as given and every message goes to the log
// (vantrelDLUninst.log in the temporary folder, or /LOG=file).
struct UninstallSwitches {
    bool silent = false;
    UnicodeString logFile;  // the log of a silent run (a full path); empty: none
    bool bad = false;       // an argument that is not /S or /LOG=file
    // Not 0 when /LOG= may not be the log: the string id of why. `logFile` is then the
    // default log, which gets the refusal.
    int logRefusal = 0;
    UnicodeString refusedLog;  // the refused /LOG= file
};

// Reads the arguments (without the program's name). `defaultLog` is the silent default
// (empty: no temporary folder). A silent run's /LOG= is checked here, before anything is
// removed.
UninstallSwitches parseUninstallSwitches(const std::vector<UnicodeString>& args, const UnicodeString& defaultLog);
