// The steps of an installation run, each reporting its lines and counting its errors.
#include "wizard/installRun.h"
#include "wizard/entryStep.h"
#include "wizard/installJournal.h"
#include "wizard/mainDlg.h"
#include "wizard/payloadFileName.h"
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"
#include "product/names.h"
#include "product/productSettings.h"
#include "product/version.h"
#include "winutil/iniFile.h"
#include "winutil/installedProgramEntry.h"
#include "winutil/shortcut.h"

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

bool InstallRun::createFolder(const UnicodeString& path)
{
    if (path.IsEmpty()) {
        ++errorCount_;
        return false;
    }
    // The journal makes the folder, so that a failed run can remove it again.
    if (!journal_->createFolders(path)) {
        reporter_.message(stringResList[idFolderNotMade] + path + stringResList[idRestartAsAdministrator], mtError);
        ++errorCount_;
        return false;
    }
    return true;
}

bool InstallRun::inTheWay(const UnicodeString& path)
{
    ++errorCount_;
    failureId_ = idInstallFailedInTheWay;
    reporter_.line(stringResList[idFileInTheWay] + path);
    return false;
}

bool InstallRun::setOldCopiesAside()
{
    const UnicodeString& programPath = plan_.programFolder;
    // What a run killed half way left goes first, by its record only: a "<name>.old" that
    // the record does not name, or that is no longer the file it names, is the user's.
    UnicodeString problem, damaged;
    if (!recoverInterruptedRun(programPath, problem, &damaged)) return inTheWay(problem);
    if (!damaged.IsEmpty()) reporter_.line(damagedJournalNotice(damaged));

    std::vector<UnicodeString> names;
    for (int i = 0; i < plan_.payloadCount; ++i) names.push_back(plan_.payload[i].fileName);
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
        switch (journal_->keepBackup(programPath + name)) {
        case InstallJournal::Aside::inUse:
            ++errorCount_;
            failureId_ = idInstallFailedFileInUse;
            reporter_.line(stringResList[idFileInUse] + programPath + name);
            return false;
        case InstallJournal::Aside::diskFull: return extractionFailed(programPath + name, ERROR_DISK_FULL);
        case InstallJournal::Aside::leftInPlace:
        case InstallJournal::Aside::notRecorded:
            return inTheWay(programPath + name);
        case InstallJournal::Aside::absent:
        case InstallJournal::Aside::movedAside:
            break;
        }
    }
    // The files written after the payload keep their backups too, so that the whole list
    // reaches the disk at once before the first rename. One that keeps none (read-only, a
    // folder, in use) is not replaced and reports its failure then.
    for (const UnicodeString& later : laterFiles()) {
        // The record belongs in the program folder, even when a link is the first it names.
        InstallJournal::Aside kept = InstallJournal::Aside::absent;
        if (GetFileAttributesW(later.c_str()) != INVALID_FILE_ATTRIBUTES)
            kept = !journal_->startRecordIn(programPath) ? (isDiskFull(journal_->lastError()) ? InstallJournal::Aside::diskFull
                                                                                           : InstallJournal::Aside::notRecorded)
                                                        : journal_->keepBackup(later);
        if (kept == InstallJournal::Aside::diskFull) return extractionFailed(later, ERROR_DISK_FULL);
        if (kept == InstallJournal::Aside::notRecorded) return inTheWay(programPath + setupJournalName);
    }
    if (!journal_->flush(L"backups")) {
        const DWORD error = journal_->lastError();
        return isDiskFull(error) ? extractionFailed(programPath + setupJournalName, error)
                                 : inTheWay(programPath + setupJournalName);
    }
    return true;
}

std::vector<UnicodeString> InstallRun::laterFiles() const
{
    std::vector<UnicodeString> files = {plan_.preferenceFile};
    if (plan_.options.desktopIcon) files.push_back(plan_.desktopLink);
    if (plan_.options.startMenu) {
        files.push_back(plan_.startMenuProgramLinkPath);
        files.push_back(plan_.uninstallLinkPath);
    }
    files.push_back(plan_.uninstallFile);
    return files;
}

bool InstallRun::replaceLater(const UnicodeString& file, const InstallJournal::Writer& write)
{
    // What is there and keeps no backup (read-only, a folder, held open) is written in
    // place as it always was: that fails, and says why, where a replacement could not
    // have put it back either.
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES && journal_->movedAsideAs(file).IsEmpty())
        return write(file);
    if (journal_->replaceFile(file, write)) return true;
    // Where the backup was made by a rename, the old file is better than none.
    journal_->restore(file);
    return false;
}

bool InstallRun::extractPayload()
{
    if (const unsigned threads = extractionThreads()) return extractPayloadOnThreads(threads);
    // In the payload's order; the first failure ends the extraction, and so does "cancel"
    // between two files. Each memo line shows as it is written.
    for (int i = 0; i < plan_.payloadCount; ++i) {
        if (cancelledAtPayloadFile(i)) return false;
        const PayloadFile& file = plan_.payload[i];
        UnicodeString target = plan_.programFolder + file.fileName;
        journal_->willCreate(target);
        // A temporary that the record does not name would look like the user's later.
        if (!journal_->willCreateTemporary(target + _D(".zip")))
            return isDiskFull(journal_->lastError()) ? extractionFailed(target + _D(".zip"), journal_->lastError())
                                                     : inTheWay(plan_.programFolder + setupJournalName);
        if (!extractFile(file, target + _D(".zip"))) return false;
    }
    return !cancelledAtPayloadFile(plan_.payloadCount);
}

bool InstallRun::extractFile(const PayloadFile& file, const UnicodeString& zipName)
{
    // The same report as the wizard's extraction of one file (TmainDlg::unzipChunkedFile).
    const UnicodeString zipPath = withoutQuotes(zipName);
    const UnicodeString target = ChangeFileExt(zipPath, UnicodeString());
    reporter_.line(stringResList[idCreatingFile] + target);
    // The chunks go to the ".zip" file, which is inflated into a temporary beside the target
    // (both opened by their full UTF-16 names); the temporary then takes the installed name
    // in one step, so that the name never holds a part of a file.
    const bool replaced = journal_->replaceFile(target, [&](const UnicodeString& temporary) {
        return tz_->extractChunkedFile(file.chunks, file.numChunks, file.chunkSize, file.lastChunkSize, zipPath,
                                       temporary) == 0;
    });
    if (replaced) {
        reporter_.line(stringResList[idFileCreated]);
        return true;
    }
    return extractionFailed(zipPath, journal_->lastError());
}

bool InstallRun::extractionFailed(const UnicodeString& zipPath, DWORD error)
{
    // A full disk or a file that another program holds is no question of rights: the line
    // and the closing message say what happened. Anything else keeps the advice on rights.
    int tail = idRestartAsAdministrator;
    if (isDiskFull(error)) {
        tail = idDiskFullTail;
        failureId_ = idInstallFailedDiskFull;
    } else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        tail = idFileInUseTail;
        failureId_ = idInstallFailedFileInUse;
    }
    // The ".zip" file and the temporary stay until the rollback.
    reporter_.line(stringResList[idFileNotCreated] + zipPath + stringResList[tail]);
    ++errorCount_;
    return false;
}

void InstallRun::writePreferenceFile()
{
    reporter_.line(stringResList[idCreatingFile] + plan_.preferenceFile);
    TStringList lines;
    for (const UnicodeString& line : plan_.preferenceLines) lines.Add(line);
    const bool written = replaceLater(plan_.preferenceFile, [&lines](const UnicodeString& temporary) {
        try {
            lines.SaveToFile(temporary);
            return true;
        } catch (const EFCreateError&) {
            return false;
        }
    });
    if (written) {
        reporter_.line(stringResList[idFileCreated]);
        return;
    }
    ++errorCount_;
    reporter_.line(stringResList[idFileNotCreated]);
    // The text names the preference file, not the temporary the lines went to.
    reporter_.message(stringResList[idFileNotCreated] + plan_.preferenceFile + _D("\n") + _D("Cannot create file \"") +
                          plan_.preferenceFile + _D("\"."),
                      mtError);
}

void InstallRun::createLinks()
{
    // The uninstaller's link is tried whether or not the program's start-menu link was made.
    TWinShortCut shortcuts;
    auto make = [&](const TShortcutCfg& link, const UnicodeString& path, StringId failure) {
        const bool made = DirectoryExists(ExtractFilePath(path)) &&
                          replaceLater(path, [&](const UnicodeString& temporary) {
                              return shortcuts.SaveShortcutAs(link, temporary);
                          });
        if (made) return;
        ++errorCount_;
        reporter_.line(stringResList[failure]);
    };
    if (plan_.options.desktopIcon) make(plan_.desktopProgramLink, plan_.desktopLink, idDesktopIconFailed);
    if (plan_.options.startMenu) {
        make(plan_.startMenuProgramLink, plan_.startMenuProgramLinkPath, idStartMenuItemFailed);
        make(plan_.uninstallLink, plan_.uninstallLinkPath, idUninstallItemFailed);
    }
}

bool InstallRun::writeUninstallDescription()
{
    // Key by key into a copy of the file as it is (other sections and keys stay), then in
    // place of it in one step. Its writer shows why a key failed. Without it the
    // uninstaller removes nothing, so a failure counts; the keys after it are not tried
    // (one message is enough).
    const UnicodeString& file = plan_.uninstallFile;
    const bool described = replaceLater(file, [&](const UnicodeString& temporary) {
        std::string old;
        FileStamp stamp;
        if (temporary != file && plainFileStamp(file, stamp) &&
            (!fileio::readAll(file, old) || !fileio::writeAll(temporary, old)))
            return false;
        TReadStringListFromIniFile uninstall(temporary, _D("defaults"), false);
        return uninstall.writeString(_D("documentsPath"), plan_.dataFolder) &&
               uninstall.writeString(_D("programPath"), plan_.programFolder) &&
               uninstall.writeString(_D("startMenuPath"), plan_.uninstallStartMenuPath) &&
               uninstall.writeString(_D("desktopIcon"), plan_.desktopLink);
    });
    if (!described) {
        ++errorCount_;
        reporter_.line(stringResList[idUninstallDescriptionFailed] + file);
    }
    return described;
}

void InstallRun::addInstalledProgramEntry()
{
    // The entry in the system's list of installed programs, with the quiet command that
    // unattended removals use. What it was at the run's start is kept for a rollback.
    const EntryScope scope = plan_.entryScope();
    // The record keeps it too, on the disk before the entry changes, for the next run to
    // put back after a kill. An entry that could not be read is not changed: nothing could
    // put it back.
    if (entryBefore_->read && journal_->recordEntry(serialiseEntrySnapshot(*entryBefore_))) {
        entryAttempted_ = true;
        entryWritten_ = writeInstalledProgramEntry(scope, entryForInstallation(plan_.programFolder));
    }
    if (entryWritten_) return;
    ++errorCount_;
    reporter_.line(stringResList[idProgramEntryFailed]);
}

void InstallRun::updateEntrySize()
{
    // Written before the commit, the size counted the old copies too.
    if (setEntrySize(plan_.entryScope(), folderSizeKB(plan_.programFolder))) return;
    ++errorCount_;
    reporter_.line(stringResList[idProgramEntryFailed]);
}
