// The installation run as an engine: built from a plan that the window thread made once,
// it makes the folders, moves the old copies aside, extracts the payload, writes the
// preference file, the links, the uninstall description and the installed-programs entry,
// and commits; a failure or a "cancel" before the commit undoes all of it. It reads no
// control and knows no form: what it says goes to its reporter, what it ends with is its
// result. The wizard and the silent run drive the same engine.
#pragma once

#include "wizard/installPlan.h"
#include "wizard/installReporter.h"
#include "wizard/installJournal.h"

#include <functional>
#include <memory>
#include <vector>

class TZLibWrapper;
struct EntrySnapshot;

struct InstallRunResult {
    enum class Outcome {
        completed,            // the whole new installation is in place
        completedWithErrors,  // in place, but a step after the payload failed (a link, a file)
        failed,               // undone
        diskFull,             // undone: the disk was full
        cancelled,            // undone at the user's request; no summary was shown
    };
    Outcome outcome = Outcome::failed;
    // The message that closes the run: the summary of a complete run, the reason of a
    // failed one (a file in use, a full disk, something in the way, else the rights); 0 for
    // a cancelled run.
    int closingMessageId = 0;
    // The steps that failed.
    int errorCount = 0;
    bool installed() const { return outcome == Outcome::completed || outcome == Outcome::completedWithErrors; }
};

// The points after the payload at which a "cancel" stops the run, each before its step.
enum class InstallRunStep { links, uninstallDescription, programEntry, commit };

struct InstallRunHooks {
    // True when the user asked the run to stop; asked between two steps.
    std::function<bool()> cancelRequested;
    // Before each payload file with its index, and after the last one with their number
    // (the moment before the preference file).
    std::function<void(int fileIndex)> beforePayloadFile;
    // Before each later step at which a cancel is honoured.
    std::function<void(InstallRunStep step)> beforeStep;
    // The threads that inflate the payload; 0: one per core, at most 8. With one, or for a
    // payload without restart points, the files are extracted one after another.
    unsigned extractionThreads = 0;
};

class InstallRun {
public:
    InstallRun(InstallPlan plan, InstallReporter& reporter, InstallRunHooks hooks = {});
    // `journal`: the record that the caller started when it made the program folder (so
    // that a rollback removes that folder too); the run starts one when it is empty.
    InstallRun(InstallPlan plan, InstallReporter& reporter, InstallRunHooks hooks,
               std::unique_ptr<InstallJournal> journal);
    ~InstallRun();
    InstallRun(const InstallRun&) = delete;
    InstallRun& operator=(const InstallRun&) = delete;

    // Runs once; on any thread that may write the files (COM ready for the links).
    InstallRunResult run();

    const InstallPlan& plan() const { return plan_; }

private:
    // The steps, each reporting its lines and counting its errors (installRunSteps.cpp).
    bool createFolder(const UnicodeString& path);
    bool inTheWay(const UnicodeString& path);
    bool setOldCopiesAside();
    bool extractPayload();
    bool extractFile(const PayloadFile& file, const UnicodeString& zipPath);
    // The threads for the payload's pieces; 0 when it is extracted one file after another.
    unsigned extractionThreads() const;
    // The pieces of all files on `threads` threads, then each file in place (installRunExtract.cpp).
    bool extractPayloadOnThreads(unsigned threads);
    // Reports a payload file that could not be written and why; false.
    bool extractionFailed(const UnicodeString& zipPath, DWORD error);
    // The files written after the payload (the preference file, the links of the options,
    // "unInstall.ini"), whose backups are kept with the payload's.
    std::vector<UnicodeString> laterFiles() const;
    // Replaces one of them without a gap; false when it failed (the old file stays).
    bool replaceLater(const UnicodeString& file, const InstallJournal::Writer& write);
    void writePreferenceFile();
    void createLinks();
    bool writeUninstallDescription();
    void addInstalledProgramEntry();
    void updateEntrySize();
    // False when the run is to stop before `step` (hooks first).
    bool cancelledBefore(InstallRunStep step);
    bool cancelledAtPayloadFile(int fileIndex);
    // The steps after the payload; false when a cancel stopped them.
    bool finishInstallation();
    // Undoes what the run did: its own steps after the payload (newest first), then the
    // journal's (the payload, the old copies, the folders), each reported.
    void rollBack();

    InstallPlan plan_;
    InstallReporter& reporter_;
    InstallRunHooks hooks_;
    std::unique_ptr<InstallJournal> journal_;
    std::unique_ptr<TZLibWrapper> tz_;
    int errorCount_ = 0;
    int failureId_ = 0;
    bool cancelled_ = false;
    // The installed-programs entry as it was at the run's start (a run that registers it).
    std::unique_ptr<EntrySnapshot> entryBefore_;
    bool entryAttempted_ = false;  // the run began to write it: a rollback puts it back
    bool entryWritten_ = false;
};
