#include "app/uninst/uninstallSwitches.h"
#include "winutil/logFileRules.h"
#include "winutil/stringIds.h"

#include "SysUtils.h"

namespace {

int refusalText(LogRefusal refusal)
{
    switch (refusal) {
    case LogRefusal::none: return 0;
    case LogRefusal::inInstallation: return idUninstallLogInInstallation;
    case LogRefusal::notALog: return idUninstallLogNotALog;
    case LogRefusal::notWritable: break;
    }
    return idUninstallLogNotWritable;
}

}  // namespace

UninstallSwitches parseUninstallSwitches(const std::vector<UnicodeString>& args, const UnicodeString& defaultLog)
{
    UninstallSwitches switches;
    UnicodeString given;
    for (const UnicodeString& arg : args) {
        if (SameText(arg, _D("/S"))) switches.silent = true;
        else if (arg.Length() > 5 && SameText(arg.SubString(1, 5), _D("/LOG="))) given = ExpandFileName(arg.SubString(6, arg.Length() - 5));
        else switches.bad = true;
    }
    switches.logFile = given.IsEmpty() ? defaultLog : given;
    // Only a silent run writes a log; a refused one writes the refusal to the default log.
    if (switches.silent && !switches.bad && !given.IsEmpty()) {
        switches.logRefusal = refusalText(logFileRefusalOf(given));
        if (switches.logRefusal != 0) {
            switches.refusedLog = given;
            switches.logFile = defaultLog;
        }
    }
    if (!switches.silent) switches.logFile = UnicodeString();
    return switches;
}
