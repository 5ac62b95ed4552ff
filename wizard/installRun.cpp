// The installation run: folders, old copies, the eight payload files, the preference
// file, the links and the uninstall description, each step reported in the progress memo.
#include "wizard/mainDlg.h"
#include "wizard/installFolder.h"
#include "wizard/installJournal.h"
#include "wizard/installPlan.h"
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
        MessageDlg(stringResList[idFolderNotMade] + path + stringResList[idRestartAsAdministrator], mtError, {mbOK}, 0);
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
    UnicodeString problem, damaged;
    if (!recoverInterruptedRun(programPath, problem, &damaged)) return inTheWay(problem);
    if (!damaged.IsEmpty()) Memo2->Lines()->Add(damagedJournalNotice(damaged));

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
        switch (journal.keepBackup(programPath + name)) {
        case InstallJournal::Aside::inUse:
            ++errorCount;
            installFailureId = idInstallFailedFileInUse;
            Memo2->Lines()->Add(stringResList[idFileInUse] + programPath + name);
            return false;
        case InstallJournal::Aside::diskFull: return finishExtraction(false, programPath + name, ERROR_DISK_FULL);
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
    Memo2->Lines()->Add(stringResList[idUndoing]);
    for (const InstallJournal::UndoStep& step : journal.rollback()) {
        StringId id = step.kind == InstallJournal::UndoStep::restored  ? idUndoRestored
                      : step.kind == InstallJournal::UndoStep::removed ? idUndoRemoved
                                                                      : idUndoFailed;
        Memo2->Lines()->Add(stringResList[id] + step.path);
    }
}

bool TmainDlg::unzipFiles()
{
    InstallPlan plan;
    if (!planRun(plan)) return false;  // paths and the folder check
    // "install" started the record when it made the program folder; a direct call starts it here.
    if (!journal_) journal_ = std::make_unique<InstallJournal>();
    installFailureId = idInstallFailedRights;
    Memo2->Lines()->Clear();
    createDir(plan.dataFolder);  // the data and start-menu folders
    createDir(plan.startMenuFolder);
    auto tz = std::make_unique<TZLibWrapper>();
    // Old copies are moved aside, not deleted, and a failure or "cancel" puts them back.
    const bool extracted = setOldCopiesAside(*journal_) && extractPayload(tz.get());
    if (!extracted) rollBack(*journal_);
    if (extracted) {
        writePreferenceFile(plan);
        createLinks(plan);  // desktop, start menu, uninstaller
        const bool described = writeUninstallDescription(plan);  // "unInstall.ini"
        journal_->commit();  // the run is complete: the old copies and the temporaries go
        if (described && registerInstallation) addInstalledProgramEntry(plan);
    }
    journal_.reset();
    tz.reset();
    if (cancelRequested_ && !extracted) return false;  // undone: the program ends without a summary
    MessageDlg(errorCount != 0 ? stringResList[idInstalledWithErrors] : stringResList[idInstalledSuccessfully],
               mtInformation, {mbOK}, 0);  // the summary
    return extracted;
}

bool TmainDlg::planRun(InstallPlan& plan)
{
    const bool allUsers = cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers;
    const ScopeFolders folders = scopeFolders(allUsers);
    InstallFolderCheck folder = checkInstallFolder(edProgramPath->Text());
    if (folder.refusalId != 0) {
        // The wizard refuses such a folder before it comes here; nothing is created for it.
        MessageDlg(installFolderRefusalText(folder, edProgramPath->Text()), mtError, {mbOK}, 0);
        ++errorCount;
        return false;
    }
    programPath = folder.programFolder;
    plan = planInstallation({allUsers, cbCreateDesktopIcon->Checked(), cbCreateStartMenuItem->Checked()}, folders,
                            programPath);
    return true;
}

bool TmainDlg::extractPayload(TZLibWrapper* tz)
{
    // In the payload's order; the first failure ends the extraction, and so does "cancel"
    // between two files. Each memo line shows as it is written.
    for (int i = 0; i < payloadCount; ++i) {
        if (installCancelled(i)) return false;
        const PayloadFile& file = payload[i];
        UnicodeString target = programPath + file.fileName;
        journal_->willCreate(target);
        // A temporary that the record does not name would look like the user's later.
        if (!journal_->willCreateTemporary(target + _D(".zip")))
            return isDiskFull(journal_->lastError()) ? finishExtraction(false, target + _D(".zip"), journal_->lastError())
                                                     : inTheWay(programPath + setupJournalName);
        if (!unzipChunkedFile(tz, file.chunks, file.numChunks, file.chunkSize, file.lastChunkSize, target + _D(".zip")))
            return false;
    }
    return !installCancelled(payloadCount);
}

void TmainDlg::writePreferenceFile(const InstallPlan& plan)
{
    Memo2->Lines()->Add(stringResList[idCreatingFile] + plan.preferenceFile);
    try {
        TStringList lines;
        for (const UnicodeString& line : plan.preferenceLines) lines.Add(line);
        lines.SaveToFile(plan.preferenceFile);
        Memo2->Lines()->Add(stringResList[idFileCreated]);
    } catch (const EFCreateError& e) {
        // The old preference file, if there was one, is better than none.
        journal_->restore(plan.preferenceFile);
        ++errorCount;
        Memo2->Lines()->Add(stringResList[idFileNotCreated]);
        MessageDlg(stringResList[idFileNotCreated] + plan.preferenceFile + _D("\n") + e.Message, mtError, {mbOK}, 0);
    }
}

void TmainDlg::createLinks(const InstallPlan& plan)
{
    // The uninstaller's link is tried whether or not the program's start-menu link was made.
    TWinShortCut shortcuts;
    auto make = [&](TShortcutCfg link, int folderId, StringId failure) {
        if (shortcuts.CreateShortcut(link, folderId)) return;
        ++errorCount;
        Memo2->Lines()->Add(stringResList[failure]);
    };
    if (plan.options.desktopIcon) make(plan.desktopProgramLink, plan.desktopId, idDesktopIconFailed);
    if (plan.options.startMenu) {
        make(plan.startMenuProgramLink, -1, idStartMenuItemFailed);
        make(plan.uninstallLink, -1, idUninstallItemFailed);
    }
}

bool TmainDlg::writeUninstallDescription(const InstallPlan& plan)
{
    // Its writer shows why a key failed. Without it the uninstaller removes nothing, so a
    // failure counts; the keys after it are not tried (one message is enough).
    TReadStringListFromIniFile uninstall(plan.uninstallFile, _D("defaults"), false);
    bool described = uninstall.writeString(_D("documentsPath"), plan.dataFolder) &&
                     uninstall.writeString(_D("programPath"), plan.programFolder) &&
                     uninstall.writeString(_D("startMenuPath"), plan.uninstallStartMenuPath) &&
                     uninstall.writeString(_D("desktopIcon"), plan.desktopLink);
    if (!described) {
        ++errorCount;
        Memo2->Lines()->Add(stringResList[idUninstallDescriptionFailed] + plan.uninstallFile);
    }
    return described;
}

void TmainDlg::addInstalledProgramEntry(const InstallPlan& plan)
{
    // The entry in the system's list of installed programs, with the quiet command that
    // unattended removals use; it names the uninstaller, so it follows the description.
    // Written after the commit: its size is the installation's, without the old copies.
    if (writeInstalledProgramEntry(plan.options.allUsers ? EntryScope::AllUsers : EntryScope::CurrentUser,
                                   entryForInstallation(plan.programFolder)))
        return;
    ++errorCount;
    Memo2->Lines()->Add(stringResList[idProgramEntryFailed]);
}
