// The payload extracted on a pool of threads: every file's temporary is made and recorded
// first, the pieces of all streams are inflated together, then each file takes its name in
// the payload's order, with the same memo lines as the extraction of one file after another.
#include "wizard/installRun.h"
#include "wizard/installJournal.h"
#include "language/stringRes.h"
#include "payload/parallelExtract.h"

#include <functional>
#include <vector>

namespace {
// The run's "cancel", read between pieces on the run's thread.
class CancelObserver : public parallelextract::Observer {
public:
    explicit CancelObserver(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}
    bool cancelRequested() override { return cancelled_(); }

private:
    std::function<bool()> cancelled_;
};
}  // namespace

unsigned InstallRun::extractionThreads() const
{
    const unsigned threads =
        hooks_.extractionThreads != 0 ? hooks_.extractionThreads : parallelextract::defaultThreadCount();
    if (threads <= 1) return 0;
    // Streams without restart points gain nothing from threads but lose the memo line that
    // shows as each file is written.
    for (int i = 0; i < plan_.payloadCount; ++i)
        if (plan_.payload[i].pieces != nullptr && plan_.payload[i].pieceCount > 1) return threads;
    return 0;
}

bool InstallRun::extractPayloadOnThreads(unsigned threads)
{
    auto cancelNow = [this] {
        cancelled_ = cancelled_ || (hooks_.cancelRequested && hooks_.cancelRequested());
        return cancelled_;
    };
    if (cancelNow()) return false;
    const int count = plan_.payloadCount;
    std::vector<UnicodeString> targets, temporaries;
    std::vector<parallelextract::Source> sources;
    std::vector<parallelextract::Target> into(count);
    // Each temporary is announced, made and recorded with its identity before any byte goes
    // into any of them: what a kill leaves is the record's to remove.
    for (int i = 0; i < count; ++i) {
        const PayloadFile& file = plan_.payload[i];
        targets.push_back(plan_.programFolder + file.fileName);
        journal_->willCreate(targets[i]);
        temporaries.push_back(journal_->prepareReplacement(targets[i]));
        if (temporaries[i].IsEmpty()) {
            reporter_.line(stringResList[idCreatingFile] + targets[i]);
            return extractionFailed(targets[i] + _D(".zip"), journal_->lastError());
        }
        sources.push_back(parallelextract::sourceOf(file));
        into[i].path = temporaries[i];
    }

    // Every stream is checked before the first write; the first failure stops the threads.
    // The temporaries, written or not, stay for the rollback.
    CancelObserver observer(cancelNow);
    const parallelextract::Result result =
        parallelextract::extract(sources.data(), into.data(), count, observer, threads);
    if (result.code == parallelextract::cancelled) {
        cancelled_ = true;
        return false;
    }
    if (result.code != parallelextract::done) {
        const int failed = result.file >= 0 && result.file < count ? result.file : 0;
        reporter_.line(stringResList[idCreatingFile] + targets[failed]);
        return extractionFailed(targets[failed] + _D(".zip"), result.error);
    }

    // Each complete file, flushed, takes its name in one step; the memo shows it as it goes.
    for (int i = 0; i < count; ++i) {
        if (cancelledAtPayloadFile(i)) return false;
        reporter_.line(stringResList[idCreatingFile] + targets[i]);
        if (!journal_->completeReplacement(targets[i], temporaries[i]))
            return extractionFailed(targets[i] + _D(".zip"), journal_->lastError());
        reporter_.line(stringResList[idFileCreated]);
    }
    return !cancelledAtPayloadFile(count);
}
