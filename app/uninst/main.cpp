// Entry of the uninstaller. This first version reads the uninstall description that the
// setup wrote beside it ("unInstall.ini", section "defaults") and shows what it found;
// it removes nothing yet.
#include "Dialogs.h"
#include "Forms.h"

#include <vector>

namespace {

const wchar_t* const descriptionName = L"unInstall.ini";
const wchar_t* const sectionName = L"defaults";

// The "key=value" lines of one section of an INI file; none when the file or the
// section is missing.
std::vector<UnicodeString> sectionLines(const UnicodeString& iniFile, const wchar_t* section)
{
    std::vector<wchar_t> buffer(4096);
    DWORD got = 0;
    for (;;) {
        got = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), iniFile.c_str());
        // A full buffer is reported as its size minus two; a section beyond 1 MB is cut.
        if (got + 2 < buffer.size() || buffer.size() >= (1u << 20)) break;
        buffer.resize(buffer.size() * 2);
    }
    std::vector<UnicodeString> lines;
    const wchar_t* p = buffer.data();
    const wchar_t* end = p + got;
    while (p < end && *p) {
        UnicodeString line(p);
        p += line.Length() + 1;
        lines.push_back(line);
    }
    return lines;
}

int run()
{
    UnicodeString iniFile = IncludeTrailingPathDelimiter(ExtractFilePath(ParamStr(0))) + descriptionName;
    if (!FileExists(iniFile)) {
        MessageDlg(_D("No uninstall description was found:\r\n") + iniFile, mtError, TMsgDlgButtons{mbOK}, 0);
        return 1;
    }
    std::vector<UnicodeString> lines = sectionLines(iniFile, sectionName);
    UnicodeString text = _D("The uninstall description\r\n") + iniFile + _D("\r\n");
    if (lines.empty()) {
        text += _D("has no entries in its section [") + UnicodeString(sectionName) + _D("].");
    } else {
        text += _D("lists in its section [") + UnicodeString(sectionName) + _D("]:\r\n");
        for (const UnicodeString& line : lines) text += _D("    ") + line + _D("\r\n");
    }
    text += _D("\r\nThis version of the uninstaller removes nothing.");
    MessageDlg(text, lines.empty() ? mtWarning : mtInformation, TMsgDlgButtons{mbOK}, 0);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application->Initialize();
        return run();
    } catch (...) {
        Application->HandleException();
        return 1;
    }
}
