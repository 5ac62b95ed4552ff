// The installation run: folders, old copies, the eight payload files, the preference
// file, the links and the uninstall description, each step reported in the progress memo.
#include "wizard/mainDlg.h"
#include "wizard/installFolder.h"
#include "wizard/installJournal.h"
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"
#include "payload/payloadTable.h"
#include "winutil/folders.h"
#include "winutil/iniFile.h"
#include "winutil/shortcut.h"
#include "winutil/installedProgramEntry.h"
#include "product/productSettings.h"
#include "product/names.h"
#include "product/version.h"

#include <shlobj.h>

#include <memory>
#include <vector>

namespace {
const UnicodeString backslash = _D("\\");

InstalledProgramEntry entryForInstallation(const UnicodeString& programFolder)
{
    InstalledProgramEntry entry;
    entry.displayName = VANTREL_WIDE(VANTREL_PRODUCT_NAME);
    entry.displayVersion = VANTREL_WIDE(VANTREL_VERSION_TEXT);
    entry.publisher = compID;
    entry.installLocation = programFolder;
    entry.displayIcon = programFolder + progID + _D(".exe");
    entry.uninstallString = _D("\"") + programFolder + product::uninstallerFile + _D("\"");
    entry.quietUninstallString = entry.uninstallString + _D(" /S");
    entry.helpLink = UnicodeString(_D("mailto:")) + productSettings::mailAddress;
    entry.urlInfoAbout = productSettings::webAddress;
    entry.installDate = installDateToday();
    entry.estimatedSizeKB = folderSizeKB(programFolder);
    return entry;
}
}  // namespace

bool TmainDlg::createDir(UnicodeString path)
{
    if (path.IsEmpty()) {
        ++errorCount;
        return false;
    }
    // During a run the journal makes the folder, so that a failed run can remove it again.
    bool made = journal_ ? journal_->createFolders(path) : ForceDirectories(path);
    if (!made) {
        MessageDlg(stringResList[19] + path + stringResList[20], mtError, {mbOK}, 0);
        ++errorCount;
        return false;
    }
    return true;
}

bool TmainDlg::inTheWay(const UnicodeString& path)
{
    ++errorCount;
    installFailureId = idInstallFailedInTheWay;
    Memo2->Lines()->Add(stringResList[idFileInTheWay] + path);
    return false;
}

bool TmainDlg::setOldCopiesAside(InstallJournal& journal)
{
    // What a run killed half way left goes first, by its record only: a "<name>.old" that
    // the record does not name, or that is no longer the file it names, is the user's.
    UnicodeString problem;
    if (!recoverInterruptedRun(programPath, problem)) return inTheWay(problem);

    std::vector<UnicodeString> names;
    for (int i = 0; i < payloadCount; ++i) names.push_back(payload[i].fileName);
    // A file of a temporary's name is not ours (ours went with the record above): the
    // extraction would overwrite it and then delete it.
    for (const UnicodeString& name : names)
        if (FileExists(programPath + name + _D(".zip")) || DirectoryExists(programPath + name + _D(".zip")))
            return inTheWay(programPath + name + _D(".zip"));

    // A payload file that another program holds open could not be replaced, and a run that
    // stopped at it would leave the installation half old, half new: nothing starts then.
    // One that cannot be moved aside (read-only, a folder, a link) would be overwritten
    // with no copy to put back: the run stops before anything changes, as for one in use.
    for (const UnicodeString& name : names) {
        switch (journal.moveAside(programPath + name)) {
        case InstallJournal::Aside::inUse:
            ++errorCount;
            installFailureId = idInstallFailedFileInUse;
            Memo2->Lines()->Add(stringResList[46] + programPath + name);
            return false;
        case InstallJournal::Aside::leftInPlace:
        case InstallJournal::Aside::notRecorded:
            return inTheWay(programPath + name);
        case InstallJournal::Aside::absent:
        case InstallJournal::Aside::movedAside:
            break;
        }
    }
    // The preference file is written after the payload; one that stays in place reports its
    // failure then.
    journal.moveAside(programPath + progID + _D(".ini"));
    return true;
}

void TmainDlg::rollBack(InstallJournal& journal)
{
    Memo2->Lines()->Add(stringResList[47]);
    for (const InstallJournal::UndoStep& step : journal.rollback()) {
        int id = step.kind == InstallJournal::UndoStep::restored  ? 48
                 : step.kind == InstallJournal::UndoStep::removed ? 49
                                                                 : 50;
        Memo2->Lines()->Add(stringResList[id] + step.path);
    }
}

bool TmainDlg::unzipFiles()
{
    auto allUsers = [this] { return cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers; };

    // 1, 2: every folder and name of the installation.
    UnicodeString dataFolder = (allUsers() ? getAllUserDocumentsPath() : getLocalUserDocumentsPath()) + compID +
                               backslash + progID + backslash;
    UnicodeString startMenuFolder =
        getSystemPath(allUsers() ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) + compID + backslash + progID;
    UnicodeString desktopLink =
        getSystemPath(allUsers() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOP) + progID + _D(".lnk");
    InstallFolderCheck folder = checkInstallFolder(edProgramPath->Text());
    if (folder.refusalId != 0) {
        // The wizard refuses such a folder before it comes here; nothing is created for it.
        MessageDlg(installFolderRefusalText(folder, edProgramPath->Text()), mtError, {mbOK}, 0);
        ++errorCount;
        return false;
    }
    programPath = folder.programFolder;
    dataFolder = IncludeTrailingPathDelimiter(dataFolder);
    // "install" started the record when it made the program folder; a direct call starts it here.
    if (!journal_) journal_ = std::make_unique<InstallJournal>();
    installFailureId = 15;

    // 3, 4
    Memo2->Lines()->Clear();
    createDir(dataFolder);
    createDir(startMenuFolder);

    // 5, 6: old copies are moved aside, not deleted, so that a failed run can put them back.
    auto tz = std::make_unique<TZLibWrapper>();
    bool extracted = setOldCopiesAside(*journal_);

    // 7: the payload, in its order; the first failure ends the extraction and undoes the run,
    // and so does "cancel" between two files. Each memo line shows as it is written.
    for (int i = 0; i < payloadCount && extracted; ++i) {
        if (installCancelled(i)) {
            extracted = false;
            break;
        }
        const PayloadFile& file = payload[i];
        UnicodeString target = programPath + file.fileName;
        journal_->willCreate(target);
        // A temporary that the record does not name would look like the user's later.
        if (!journal_->willCreateTemporary(target + _D(".zip"))) {
            extracted = inTheWay(programPath + setupJournalName);
            break;
        }
        extracted = unzipChunkedFile(tz.get(), file.chunks, file.numChunks, file.chunkSize, file.lastChunkSize,
                                     target + _D(".zip"));
    }
    if (extracted && installCancelled(payloadCount)) extracted = false;
    if (!extracted) rollBack(*journal_);

    bool result = false;
    if (extracted) {
        // 8: the preference file.
        UnicodeString preferenceFile = programPath + progID + _D(".ini");
        Memo2->Lines()->Add(stringResList[21] + preferenceFile);
        try {
            TStringList lines;
            lines.Add(_D("[PREFERENCES]"));
            lines.Add(allUsers() ? _D("ALLUSERS=1") : _D("ALLUSERS=0"));
            lines.SaveToFile(preferenceFile);
            Memo2->Lines()->Add(stringResList[22]);
        } catch (const EFCreateError& e) {
            // The old preference file, if there was one, is better than none.
            journal_->restore(preferenceFile);
            ++errorCount;
            Memo2->Lines()->Add(stringResList[23]);
            MessageDlg(stringResList[23] + preferenceFile + _D("\n") + e.Message, mtError, {mbOK}, 0);
        }

        // 9-11: the links.
        TWinShortCut shortcuts;
        TShortcutCfg link;
        link.linkName = progID;
        link.linkFolder = UnicodeString();
        link.target = programPath + progID + _D(".exe");
        link.arguments = UnicodeString();
        link.iconFile = programPath + progID + _D(".exe");
        link.iconIndex = 0;
        link.workingFolder = programPath;
        link.description = compID + _D(" ") + progID + _D(" vantrel downloader program");
        link.hotKey = 0x0377;
        link.showCmd = SW_SHOWNORMAL;
        if (cbCreateDesktopIcon->Checked()) {
            if (!shortcuts.CreateShortcut(link, allUsers() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOP)) {
                ++errorCount;
                Memo2->Lines()->Add(stringResList[25]);
            }
        }
        if (cbCreateStartMenuItem->Checked()) {
            link.linkFolder = startMenuFolder;
            if (!shortcuts.CreateShortcut(link, -1)) {
                ++errorCount;
                Memo2->Lines()->Add(stringResList[26]);
            }
            link.linkName = _D("uninstall");
            link.target = programPath + product::uninstallerFile;
            link.iconFile = programPath + product::uninstallerFile;
            link.workingFolder = _D("c:\\");
            if (!shortcuts.CreateShortcut(link, -1)) {
                ++errorCount;
                Memo2->Lines()->Add(stringResList[27]);
            }
        }

        // 12: the uninstall description; its writer shows why a key failed. Without it the
        // uninstaller removes nothing, so a failure counts; the keys after it are not tried
        // (one message is enough).
        UnicodeString uninstallFile = programPath + _D("unInstall.ini");
        TReadStringListFromIniFile uninstall(uninstallFile, _D("defaults"), false);
        bool described = uninstall.writeString(_D("documentsPath"), dataFolder) &&
                         uninstall.writeString(_D("programPath"), programPath) &&
                         uninstall.writeString(_D("startMenuPath"), IncludeTrailingPathDelimiter(link.linkFolder)) &&
                         uninstall.writeString(_D("desktopIcon"), desktopLink);
        if (!described) {
            ++errorCount;
            Memo2->Lines()->Add(stringResList[45] + uninstallFile);
        }
        result = true;
        // The run is complete: the old copies and the temporaries go.
        journal_->commit();
        // The entry in the system's list of installed programs, with the quiet command that
        // unattended removals use; it names the uninstaller, so it follows the description.
        // Written after the commit: its size is the installation's, without the old copies.
        if (described && registerInstallation &&
            !writeInstalledProgramEntry(allUsers() ? EntryScope::AllUsers : EntryScope::CurrentUser,
                                        entryForInstallation(programPath))) {
            ++errorCount;
            Memo2->Lines()->Add(stringResList[63]);
        }
    }
    journal_.reset();

    // 13, 14; a cancelled run was undone and the program ends without a summary.
    tz.reset();
    if (cancelRequested_ && !result) return false;
    MessageDlg(errorCount != 0 ? stringResList[28] : stringResList[29], mtInformation, {mbOK}, 0);
    return result;
}
