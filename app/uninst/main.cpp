// The uninstaller: reads "unInstall.ini" beside itself, asks the user, refuses while the
// application runs, removes exactly what the setup installed and then, from a copy in the
// temporary folder (a new private folder of its own), itself and the folders left empty.
//
//   vantrelDLUninst.exe                       the uninstallation
//   vantrelDLUninst.exe --remove-after PID FILE FOLDER
//                                             (the copy) waits for PID to end, then removes
//                                             FILE and FOLDER with its parent when empty
#include "app/uninst/selfCopy.h"
#include "app/uninst/uninstallSwitches.h"
#include "app/uninst/uninstallPlan.h"
#include "language/stringRes.h"
#include "product/names.h"
#include "winutil/procInfo.h"
#include "winutil/appLog.h"
#include "winutil/folderEntries.h"
#include "winutil/folders.h"
#include "winutil/installedProgramEntry.h"
#include "winutil/runLock.h"
#include "winutil/setupJournal.h"

#include "Dialogs.h"
#include "Forms.h"
#include "SilentUI.h"
#include "WinHandle.h"

#include <memory>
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
    const wchar_t* usage;
};
const Texts english = {
    L"Do you want to remove vantrelDL and all of its components from\r\n",
    L"The uninstall description does not match this installation, so nothing was removed:\r\n",
    L"No uninstall description was found, so nothing was removed:\r\n",
    L"vantrelDL was removed from your computer.",
    L"\r\n\r\nThese could not be removed:\r\n",
    L"\r\n\r\nThese folders stay because they hold files that the setup did not install:\r\n",
    L"vantrelDLUninst.exe [/S] [/LOG=file]\r\n\r\n/S\tno window, no question; the result goes to the log\r\n"
    L"/LOG=file\tthe log (without it: vantrelDLUninst.log in the temporary folder)\r\n\r\n"
    L"exit codes: 0 removed, -1 vantrelDL is running, 1 no uninstall description, 2 cancelled,\r\n"
    L"3 not everything could be removed, 4 the description does not match, 5 bad command line",
};
const Texts german = {
    L"M\u00f6chten Sie vantrelDL mit allen Komponenten entfernen aus\r\n",
    L"Die Deinstallationsbeschreibung passt nicht zu dieser Installation, es wurde nichts entfernt:\r\n",
    L"Es wurde keine Deinstallationsbeschreibung gefunden, es wurde nichts entfernt:\r\n",
    L"vantrelDL wurde von Ihrem Computer entfernt.",
    L"\r\n\r\nFolgendes konnte nicht entfernt werden:\r\n",
    L"\r\n\r\nDiese Verzeichnisse bleiben, weil sie Dateien enthalten, die das Setup nicht installiert hat:\r\n",
    L"vantrelDLUninst.exe [/S] [/LOG=Datei]\r\n\r\n/S\tohne Fenster und ohne Frage; das Ergebnis geht ins Protokoll\r\n"
    L"/LOG=Datei\tdas Protokoll (sonst: vantrelDLUninst.log im tempor\u00e4ren Verzeichnis)\r\n\r\n"
    L"R\u00fcckgabewerte: 0 entfernt, -1 vantrelDL l\u00e4uft, 1 keine Deinstallationsbeschreibung, 2 abgebrochen,\r\n"
    L"3 nicht alles konnte entfernt werden, 4 die Beschreibung passt nicht, 5 falsche Befehlszeile",
};

const Texts& texts() { return stringResList[idBack] == _D("back") ? english : german; }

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
    if (!copy.create(UnicodeString(temp), ownProgramFile(), product::uninstallerFile, error)) return;
    // No backslash before a closing quote: it would escape the quote.
    // The copy's work is the end of this run: this process ends (and frees the run lock)
    // only once the copy holds the clean-up lock, which the next run waits for.
    unique_handle taken(CreateEventW(nullptr, TRUE, FALSE, cleanupTakenEventName(GetCurrentProcessId()).c_str()));
    if (copy.start(_D("--remove-after ") + UnicodeString(static_cast<unsigned>(GetCurrentProcessId())) + _D(" \"") +
                   plan.uninstaller + _D("\" \"") + ExcludeTrailingPathDelimiter(plan.programFolder) + _D("\"")) &&
        taken)
        WaitForSingleObject(taken.get(), runLockPatience);
}

// The copy's part. Only a file named vantrelDLUninst.exe and empty folders are removed,
// whatever the command line says; and nothing without the clean-up lock (winutil/runLock.h):
// then another run may own the folder already.
int removeAfter(DWORD parent, const UnicodeString& uninstaller, const UnicodeString& programFolder)
{
    // Held until this copy ends: the next setup or uninstaller waits for it.
    TCleanupLock cleanup;
    if (cleanup.held()) {
        unique_handle taken(OpenEventW(EVENT_MODIFY_STATE, FALSE, cleanupTakenEventName(parent).c_str()));
        if (taken) SetEvent(taken.get());
    }
    unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, parent));
    if (process) WaitForSingleObject(process.get(), 60000);
    const bool mayRemove = cleanup.held();
    // A killed setup's backup of the uninstaller, which could not go while it ran; by the
    // record only, as every leftover.
    if (mayRemove && SameText(ExtractFileName(programFolder), product::programName)) {
        UnicodeString damaged;
        const FileIdentity own = plainFileIdentity(uninstaller);
        if (own.known()) removeSetupLeftovers(programFolder, damaged, own, true);
    }
    if (mayRemove && SameText(ExtractFileName(uninstaller), product::uninstallerFile)) {
        for (int attempt = 0; attempt < 50 && FileExists(uninstaller) && !DeleteFile(uninstaller); ++attempt) Sleep(100);
    }
    if (mayRemove && SameText(ExtractFileName(programFolder), product::programName)) {
        RemoveDirectoryW(programFolder.c_str());
        UnicodeString company = ExcludeTrailingPathDelimiter(ExtractFilePath(programFolder));
        if (SameText(ExtractFileName(company), product::companyName)) RemoveDirectoryW(company.c_str());
    }
    // Last the copy itself and its folder.
    removeUninstallerCopy(ownProgramFile());
    return 0;
}

// The uninstaller's exit codes.
enum uninstallExitCodes : int {
    uninstalled = 0,            // everything the setup installed is gone
    uninstallRunningCopy = -1,  // the application runs; nothing was removed
    uninstallNoDescription = 1, // no "unInstall.ini" beside the uninstaller; nothing removed
    uninstallCancelled = 2,     // the user said no
    uninstallIncomplete = 3,    // some items could not be removed (they are named)
    uninstallRefused = 4,       // the description does not match this installation; nothing removed
    uninstallBadCommandLine = 5,
    uninstallRunInProgress = 6, // another installation or removal holds the product's lock; nothing removed
};

UninstallSwitches uninstallSwitches()
{
    std::vector<UnicodeString> args;
    for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
    const UnicodeString temp = getTempPathName();
    return parseUninstallSwitches(args, temp == _D("\\") ? UnicodeString() : temp + product::uninstallerLogFile);
}

int uninstall(const UninstallSwitches& switches)
{
    createStringRes();
    const Texts& t = texts();
    // One run at a time: no setup or other uninstaller works on the installation meanwhile.
    TRunLock lock;
    if (!lock.held()) {
        MessageDlg(stringResList[idRunInProgress], mtError, {mbOK}, 0);
        return uninstallRunInProgress;
    }
    UnicodeString ownFolder = IncludeTrailingPathDelimiter(ExtractFilePath(ParamStr(0)));
    UnicodeString iniFile = ownFolder + descriptionName;
    if (!FileExists(iniFile)) {
        MessageDlg(t.missing + iniFile, mtError, {mbOK}, 0);
        return uninstallNoDescription;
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
        return uninstallRefused;
    }
    // A running application would keep its files: said before the question, and checked
    // again after it, as it may have been started meanwhile.
    if (!verifyRunningProcesses()) return uninstallRunningCopy;
    if (!switches.silent &&
        MessageDlg(t.confirm + plan.programFolder + _D(" ?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return uninstallCancelled;
    if (!verifyRunningProcesses()) return uninstallRunningCopy;

    // What a setup run killed half way left (its backups and temporaries), as its record
    // names them; files of such names that the record does not name are the user's and stay.
    // A damaged record blocks nothing: it is kept beside and said. First, so that the
    // folders that held them can go with the installation; a second name of this very
    // program goes once it has ended (removeAfter).
    UnicodeString damagedJournal;
    std::vector<UnicodeString> leftovers =
        removeSetupLeftovers(plan.programFolder, damagedJournal, plainFileIdentity(ownProgramFile()));
    UninstallResult result = carryOut(plan);
    for (const UnicodeString& file : leftovers) result.notRemoved.push_back(file);
    // The entry in the system's list of installed programs goes with the installation it
    // names; an entry that names another folder belongs to another installation and stays.
    removeInstalledProgramEntry(EntryScope::AllUsers, plan.programFolder);
    removeInstalledProgramEntry(EntryScope::CurrentUser, plan.programFolder);
    // Anything in the program folder besides the uninstaller stays, and so does the folder.
    bool other = false;
    for (const FolderEntry& entry : FolderEntries(plan.programFolder))
        other = other || !SameText(entry.name, product::uninstallerFile);
    if (other) result.kept.push_back(plan.programFolder);
    UnicodeString report = t.done;
    if (!result.notRemoved.empty()) report += t.notRemoved + listed(result.notRemoved);
    if (!result.kept.empty()) report += t.kept + listed(result.kept);
    if (!damagedJournal.IsEmpty()) report += _D("\r\n\r\n") + stringResList[idJournalDamaged] + damagedJournal;
    MessageDlg(report, result.notRemoved.empty() ? mtInformation : mtWarning, {mbOK}, 0);
    removeSelfLater(plan);
    return result.notRemoved.empty() ? uninstalled : uninstallIncomplete;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application->Initialize();
        if (ParamCount() == 4 && ParamStr(1) == _D("--remove-after"))
            return removeAfter(static_cast<DWORD>(StrToIntDef(ParamStr(2), 0)), ParamStr(3), ParamStr(4));
        UninstallSwitches switches = uninstallSwitches();
        TAppLog log(switches.silent ? switches.logFile : UnicodeString());
        TSilentModalUI silentUI([&log](bool error, const UnicodeString& text) { log.entry(error, text); });
        std::unique_ptr<ScopedModalUI> silentScope;
        if (switches.silent) silentScope = std::make_unique<ScopedModalUI>(&silentUI);
        int code = uninstallBadCommandLine;
        if (switches.logRefusal != 0) {
            // Refused before anything is removed; the refusal goes to the default log.
            createStringRes();
            log.entry(true, stringResList[switches.logRefusal] + switches.refusedLog);
        } else if (!switches.bad) {
            code = uninstall(switches);
        }
        if (switches.bad && !switches.silent) {
            createStringRes();
            MessageDlg(texts().usage, mtError, {mbOK}, 0);
        }
        if (switches.silent) log.info(_D("vantrelDLUninst: exit code ") + UnicodeString(code) + _D(", log ") + switches.logFile);
        return code;
    } catch (...) {
        Application->HandleException();
        return 1;
    }
}
