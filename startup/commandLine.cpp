#include "startup/commandLine.h"
#include "language/stringRes.h"

#include "SysUtils.h"

#include <cwctype>
#include <string>

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool startsWithNoCase(const std::wstring& text, size_t at, const wchar_t* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || std::towlower(text[at + i]) != std::towlower(prefix[i])) return false;
    return true;
}

// Reads one word from `at`: up to the next blank outside quotes, quotes removed (the
// way programs read their arguments, without the backslash rules that no folder needs).
std::wstring readWord(const std::wstring& line, size_t& at)
{
    std::wstring word;
    bool quoted = false;
    for (; at < line.size(); ++at) {
        wchar_t c = line[at];
        if (c == L'"') quoted = !quoted;
        else if (isBlank(c) && !quoted) break;
        else word += c;
    }
    return word;
}

void skipBlanks(const std::wstring& line, size_t& at)
{
    while (at < line.size() && isBlank(line[at])) ++at;
}

// The value of /D=: the rest of the line, blanks at its end dropped, and one pair of
// quotes around the whole of it removed.
std::wstring folderValue(std::wstring rest)
{
    while (!rest.empty() && isBlank(rest.back())) rest.pop_back();
    if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

}  // namespace

bool SetupSwitches::anySwitch() const
{
    return silent || help || folderGiven || !logFile.IsEmpty() || scope != Scope::Default || noDesktopIcon ||
           noStartMenu || start || language != 0 || allowDowngrade || closeApplications || noRestartApplications;
}

SetupSwitches parseSetupCommandLine(const UnicodeString& commandLine)
{
    SetupSwitches result;
    const std::wstring line(commandLine.c_str(), commandLine.Length());
    size_t at = 0;
    skipBlanks(line, at);
    readWord(line, at);  // the program's own name
    skipBlanks(line, at);

    // A relaunched instance starts with the words of the relaunch; what follows them are
    // the switches of the first instance.
    size_t wordAt = at;
    if (lower(readWord(line, wordAt)) == L"second") {
        result.relaunched = true;
        at = wordAt;
        for (const wchar_t* expected : {L"paramstr", L"version", L"user", L"environ"}) {
            size_t next = at;
            skipBlanks(line, next);
            if (lower(readWord(line, next)) != expected) break;
            at = next;
        }
        skipBlanks(line, at);
    }
    const size_t restAt = at;
    std::wstring rest = line.substr(at);
    while (!rest.empty() && isBlank(rest.back())) rest.pop_back();
    result.switchText = UnicodeString(rest.c_str());

    // The first refused word is the one named; the words after it are still read, so that a
    // refused silent run (/S anywhere) stays without windows.
    auto refuse = [&](const std::wstring& word) {
        if (result.error.IsEmpty()) result.error = UnicodeString(word.c_str());
    };
    bool scopeGiven = false;
    auto setScope = [&](SetupSwitches::Scope scope, const std::wstring& word) {
        if (scopeGiven && result.scope != scope) refuse(word);
        result.scope = scope;
        scopeGiven = true;
    };

    while (at < line.size()) {
        skipBlanks(line, at);
        if (at >= line.size()) break;
        // /D= takes the rest of the line, also when the whole switch was put in quotes
        // ("/D=C:\My Programs", as a program that starts us quotes an argument with blanks).
        bool quotedSwitch = line[at] == L'"' && startsWithNoCase(line, at + 1, L"/D=");
        if (quotedSwitch || startsWithNoCase(line, at, L"/D=")) {
            std::wstring value = line.substr(at + (quotedSwitch ? 4 : 3));
            if (quotedSwitch) {
                while (!value.empty() && isBlank(value.back())) value.pop_back();
                if (!value.empty() && value.back() == L'"') value.pop_back();
            }
            result.folderGiven = true;
            result.folder = UnicodeString(folderValue(value).c_str());
            break;
        }
        size_t wordStart = at;
        std::wstring word = readWord(line, at);
        if (word.empty()) continue;
        std::wstring name = lower(word);
        size_t equals = name.find(L'=');
        std::wstring value = equals == std::wstring::npos ? std::wstring() : word.substr(equals + 1);
        std::wstring key = name.substr(0, equals);
        bool hasValue = equals != std::wstring::npos;
        if (!hasValue && key == L"/s") result.silent = true;
        else if (!hasValue && (key == L"/?" || key == L"/help")) result.help = true;
        else if (!hasValue && key == L"/allusers") setScope(SetupSwitches::Scope::AllUsers, word);
        else if (!hasValue && key == L"/currentuser") setScope(SetupSwitches::Scope::CurrentUser, word);
        else if (!hasValue && key == L"/nodesktopicon") result.noDesktopIcon = true;
        else if (!hasValue && key == L"/nostartmenu") result.noStartMenu = true;
        else if (!hasValue && key == L"/start") result.start = true;
        else if (!hasValue && key == L"/allowdowngrade") result.allowDowngrade = true;
        else if (!hasValue && key == L"/closeapplications") result.closeApplications = true;
        else if (!hasValue && key == L"/norestartapplications") result.noRestartApplications = true;
        else if (hasValue && key == L"/log" && !value.empty()) {
            result.logFile = UnicodeString(value.c_str());
            result.logWordAt = static_cast<int>(wordStart - restAt);
            result.logWordLength = static_cast<int>(at - wordStart);
        }
        else if (hasValue && key == L"/lang" && lower(value) == L"en") result.language = 0x0409;
        else if (hasValue && key == L"/lang" && lower(value) == L"de") result.language = 0x0407;
        else refuse(line.substr(wordStart, at - wordStart));
    }
    return result;
}

void expandPathSwitches(SetupSwitches& switches)
{
    if (switches.logFile.IsEmpty() || switches.logWordLength == 0) return;
    UnicodeString full = ExpandFileName(switches.logFile);
    if (full.IsEmpty() || full == switches.logFile) return;
    switches.logFile = full;
    // Quoted: the full path may hold blanks that the relative one did not.
    const UnicodeString& text = switches.switchText;
    UnicodeString word = _D("\"/LOG=") + full + _D("\"");
    switches.switchText = text.SubString(1, switches.logWordAt) + word +
                          text.SubString(switches.logWordAt + switches.logWordLength + 1, text.Length());
    switches.logWordLength = word.Length();
}

UnicodeString setupUsageText() { return stringResList[idUsage]; }
