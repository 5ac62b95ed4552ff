// The uninstaller: reads "unInstall.ini" beside itself, asks the user, refuses while the
// application runs, removes exactly what the setup installed and then, from a copy in the
// temporary folder (a new private folder of its own), itself and the folders left empty.
//
//   vantrelDLUninst.exe                       the uninstallation
//   vantrelDLUninst.exe --remove-after PID FILE FOLDER
//                                             (the copy) waits for PID to end, then removes
//                                             FILE and FOLDER with its parent when empty
#include "app/uninst/selfCopy.h"
#include "app/uninst/uninstallPlan.h"
#include "language/stringRes.h"
#include "startup/procInfo.h"

#include "Dialogs.h"
#include "Forms.h"
#include "WinHandle.h"

#include <vector>

namespace {

const wchar_t* const descriptionName = L"unInstall.ini";

// The uninstaller's own texts, in the language that the setup's string table chose.
struct Texts {
    const wchar_t* confirm;
    const wchar_t* refused;
    const wchar_t* missing;
    const wchar_t* done;
    const wchar_t* notRemoved;
    const wchar_t* kept;
};
const Texts english = {
    L"Do you want to remove vantrelDL and all of its components from\r\n",
    L"The uninstall description does not match this installation, so nothing was removed:\r\n",
    L"No uninstall description was found, so nothing was removed:\r\n",
    L"vantrelDL was removed from your computer.",
    L"\r\n\r\nThese could not be removed:\r\n",
    L"\r\n\r\nThese folders stay because they hold files that the setup did not install:\r\n",
};
const Texts german = {
    L"M\u00f6chten Sie vantrelDL mit allen Komponenten entfernen aus\r\n",
    L"Die Deinstallationsbeschreibung passt nicht zu dieser Installation, es wurde nichts entfernt:\r\n",
    L"Es wurde keine Deinstallationsbeschreibung gefunden, es wurde nichts entfernt:\r\n",
    L"vantrelDL wurde von Ihrem Computer entfernt.",
    L"\r\n\r\nFolgendes konnte nicht entfernt werden:\r\n",
    L"\r\n\r\nDiese Verzeichnisse bleiben, weil sie Dateien enthalten, die das Setup nicht installiert hat:\r\n",
};

const Texts& texts() { return stringResList[6] == _D("back") ? english : german; }

UnicodeString profileString(const UnicodeString& file, const wchar_t* key)
{
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        DWORD got = GetPrivateProfileStringW(L"defaults", key, L"", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
        if (got + 1 < buffer.size() || buffer.size() > 65536) return UnicodeString(buffer.data(), static_cast<int>(got));
        buffer.resize(buffer.size() * 2);
    }
}

// This program's file, however long its path.
UnicodeString ownProgramFile()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return ParamStr(0);
        if (length < buffer.size()) return UnicodeString(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 2);
    }
}

UnicodeString listed(const std::vector<UnicodeString>& items)
{
    UnicodeString out;
    for (const UnicodeString& item : items) out += _D("    ") + item + _D("\r\n");
    return out;
}

// Starts a copy of this program, in a new folder of its own in the temporary folder, that
// removes the uninstaller and the program folder once this process has ended.
void removeSelfLater(const UninstallPlan& plan)
{
    wchar_t temp[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH + 1, temp)) return;
    TUninstallerCopy copy;
    DWORD error = 0;
    if (!copy.create(UnicodeString(temp), ownProgramFile(), _D("vantrelDLUninst.exe"), error)) return;
    // No backslash before a closing quote: it would escape the quote.
    copy.start(_D("--remove-after ") + UnicodeString(static_cast<unsigned>(GetCurrentProcessId())) + _D(" \"") +
               plan.uninstaller + _D("\" \"") + ExcludeTrailingPathDelimiter(plan.programFolder) + _D("\""));
}

// The copy's part. Only a file named vantrelDLUninst.exe and empty folders are removed,
// whatever the command line says.
int removeAfter(DWORD parent, const UnicodeString& uninstaller, const UnicodeString& programFolder)
{
    unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, parent));
    if (process) WaitForSingleObject(process.get(), 60000);
    if (SameText(ExtractFileName(uninstaller), _D("vantrelDLUninst.exe"))) {
        for (int attempt = 0; attempt < 50 && FileExists(uninstaller) && !DeleteFile(uninstaller); ++attempt) Sleep(100);
    }
    if (SameText(ExtractFileName(programFolder), _D("vantrelDL"))) {
        RemoveDirectoryW(programFolder.c_str());
        UnicodeString company = ExcludeTrailingPathDelimiter(ExtractFilePath(programFolder));
        if (SameText(ExtractFileName(company), _D("Tarnwick IT Solutions LTD"))) RemoveDirectoryW(company.c_str());
    }
    // Last the copy itself and its folder.
    removeUninstallerCopy(ownProgramFile());
    return 0;
}

int uninstall()
{
    createStringRes();
    const Texts& t = texts();
    UnicodeString ownFolder = IncludeTrailingPathDelimiter(ExtractFilePath(ParamStr(0)));
    UnicodeString iniFile = ownFolder + descriptionName;
    if (!FileExists(iniFile)) {
        MessageDlg(t.missing + iniFile, mtError, {mbOK}, 0);
        return 1;
    }
    UninstallDescription description;
    description.documentsPath = profileString(iniFile, L"documentsPath");
    description.programPath = profileString(iniFile, L"programPath");
    description.startMenuPath = profileString(iniFile, L"startMenuPath");
    description.desktopIcon = profileString(iniFile, L"desktopIcon");

    UninstallPlan plan;
    UnicodeString problem;
    if (!planUninstall(description, ownFolder, InstallPlaces::ofThisMachine(), plan, problem)) {
        MessageDlg(t.refused + problem, mtError, {mbOK}, 0);
        return 1;
    }
    if (MessageDlg(t.confirm + plan.programFolder + _D(" ?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return 2;
    // A running application would keep its files.
    if (!verifyRunningProcesses()) return -1;

    UninstallResult result = carryOut(plan);
    // Anything in the program folder besides the uninstaller stays, and so does the folder.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((plan.programFolder + _D("*")).c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        bool other = false;
        do {
            UnicodeString name(data.cFileName);
            other = other || (name != _D(".") && name != _D("..") && !SameText(name, _D("vantrelDLUninst.exe")));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        if (other) result.kept.push_back(plan.programFolder);
    }
    UnicodeString report = t.done;
    if (!result.notRemoved.empty()) report += t.notRemoved + listed(result.notRemoved);
    if (!result.kept.empty()) report += t.kept + listed(result.kept);
    MessageDlg(report, result.notRemoved.empty() ? mtInformation : mtWarning, {mbOK}, 0);
    removeSelfLater(plan);
    return result.notRemoved.empty() ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application->Initialize();
        if (ParamCount() == 4 && ParamStr(1) == _D("--remove-after"))
            return removeAfter(static_cast<DWORD>(StrToIntDef(ParamStr(2), 0)), ParamStr(3), ParamStr(4));
        return uninstall();
    } catch (...) {
        Application->HandleException();
        return 1;
    }
}
