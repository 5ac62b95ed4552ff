// The installation run: folders, old copies, the eight payload files, the preference
// file, the links, the uninstall description and the entry, then the commit; a failure or
// a "cancel" before the commit undoes the run.
#include "wizard/installRun.h"
#include "wizard/entryStep.h"
#include "wizard/installJournal.h"
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"

InstallRun::InstallRun(InstallPlan plan, InstallReporter& reporter, InstallRunHooks hooks,
                       std::unique_ptr<InstallJournal> journal)
    : plan_(std::move(plan)), reporter_(reporter), hooks_(std::move(hooks)), journal_(std::move(journal))
{
}

InstallRun::InstallRun(InstallPlan plan, InstallReporter& reporter, InstallRunHooks hooks)
    : InstallRun(std::move(plan), reporter, std::move(hooks), nullptr)
{
}

InstallRun::~InstallRun() = default;

InstallRunResult InstallRun::run()
{
    if (!journal_) journal_ = std::make_unique<InstallJournal>();
    failureId_ = idInstallFailedRights;
    // The entry as it is before the run changes anything: what a failed or cancelled run
    // puts back once it has written its own.
    if (plan_.registerEntry) entryBefore_ = std::make_unique<EntrySnapshot>(snapshotEntry(plan_.entryScope()));
    reporter_.clearLines();
    createFolder(plan_.dataFolder);  // the data and start-menu folders
    createFolder(plan_.startMenuFolder);
    tz_ = std::make_unique<TZLibWrapper>();
    // Old copies are moved aside, not deleted, and a failure or "cancel" puts them back.
    const bool extracted = setOldCopiesAside() && extractPayload();
    const bool complete = extracted && finishInstallation();
    // A "cancel" that came while the last step failed is still the user's "cancel".
    if (!complete && hooks_.cancelRequested && hooks_.cancelRequested()) cancelled_ = true;
    if (!complete) rollBack();
    journal_.reset();
    tz_.reset();

    InstallRunResult result;
    result.errorCount = errorCount_;
    if (cancelled_ && !complete) {
        // Undone: the program ends without a summary.
        result.outcome = InstallRunResult::Outcome::cancelled;
        return result;
    }
    const int summary = errorCount_ != 0 ? idInstalledWithErrors : idInstalledSuccessfully;
    reporter_.message(stringResList[summary], mtInformation);
    if (complete) {
        result.outcome = errorCount_ == 0 ? InstallRunResult::Outcome::completed
                                          : InstallRunResult::Outcome::completedWithErrors;
        result.closingMessageId = summary;
    } else {
        result.outcome = failureId_ == idInstallFailedDiskFull ? InstallRunResult::Outcome::diskFull
                                                               : InstallRunResult::Outcome::failed;
        result.closingMessageId = failureId_;
    }
    return result;
}

bool InstallRun::finishInstallation()
{
    writePreferenceFile();
    if (cancelledBefore(InstallRunStep::links)) return false;
    createLinks();  // desktop, start menu, uninstaller
    if (cancelledBefore(InstallRunStep::uninstallDescription)) return false;
    const bool described = writeUninstallDescription();  // "unInstall.ini"
    if (cancelledBefore(InstallRunStep::programEntry)) return false;
    // The entry names the uninstaller, so it follows the description; it is written before
    // the commit, so that a cancel or a failure up to there puts the old one back.
    if (described && plan_.registerEntry) addInstalledProgramEntry();
    if (cancelledBefore(InstallRunStep::commit)) return false;
    journal_->commit();  // the run is complete: the old copies and the temporaries go
    // Its size is the installation's, without the old copies.
    if (entryWritten_) updateEntrySize();
    return true;
}

bool InstallRun::cancelledAtPayloadFile(int fileIndex)
{
    if (hooks_.beforePayloadFile) hooks_.beforePayloadFile(fileIndex);
    cancelled_ = cancelled_ || (hooks_.cancelRequested && hooks_.cancelRequested());
    return cancelled_;
}

bool InstallRun::cancelledBefore(InstallRunStep step)
{
    if (hooks_.beforeStep) hooks_.beforeStep(step);
    cancelled_ = cancelled_ || (hooks_.cancelRequested && hooks_.cancelRequested());
    return cancelled_;
}

void InstallRun::rollBack()
{
    reporter_.line(stringResList[idUndoing]);
    if (entryBefore_ && entryAttempted_) {
        switch (restoreEntry(*entryBefore_, plan_.programFolder)) {
        case EntryRestore::restored: reporter_.line(stringResList[idUndoRestored] + entryKeyName(entryBefore_->scope)); break;
        case EntryRestore::removed: reporter_.line(stringResList[idUndoRemoved] + entryKeyName(entryBefore_->scope)); break;
        case EntryRestore::failed: reporter_.line(stringResList[idUndoFailed] + entryKeyName(entryBefore_->scope)); break;
        case EntryRestore::leftAlone: break;
        }
    }
    for (const InstallJournal::UndoStep& step : journal_->rollback()) {
        StringId id = step.kind == InstallJournal::UndoStep::restored  ? idUndoRestored
                      : step.kind == InstallJournal::UndoStep::removed ? idUndoRemoved
                                                                      : idUndoFailed;
        reporter_.line(stringResList[id] + step.path);
    }
}
