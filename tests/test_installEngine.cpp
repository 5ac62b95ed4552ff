// The installation engine driven from a plan alone, without a form: it reports what the
// wizard shows for the same run, a "cancel" at any step after the payload leaves the
// machine as it was (the installed-programs entry included), and a full disk is told
// apart from other failures.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "payload/payloadTable.h"
#include "payload/restartDeflate.h"
#include "startup/unattended.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"
#include "winutil/folders.h"
#include "winutil/installedProgramEntry.h"
#include "winutil/setupJournal.h"
#include "winutil/trace.h"
#include "wizard/installJournal.h"
#include "wizard/entryStep.h"
#include "wizard/installPlan.h"
#include "wizard/installRun.h"
#include "wizard/mainDlg.h"

#include "StdCtrls.h"
#include "WinHandle.h"

#include <shlobj.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testfiles::removeTree;
using testfiles::snapshotTree;

const UnicodeString company = _D("Tarnwick IT Solutions LTD\\");

// What a run reported, in order: its lines and its messages (with their kind).
struct RecordingReporter : InstallReporter {
    void clearLines() override { lines.clear(); }
    void line(const UnicodeString& text) override { lines.push_back(text); }
    void message(const UnicodeString& text, TMsgDlgType type) override { messages.push_back({text, type}); }
    struct Message {
        UnicodeString text;
        TMsgDlgType type;
        bool operator==(const Message& o) const { return text == o.text && type == o.type; }
    };
    std::vector<UnicodeString> lines;
    std::vector<Message> messages;
};

// A payload of our own: single-chunk streams.
class OwnPayload {
public:
    void add(const wchar_t* name, const std::string& content)
    {
        uLongf length = compressBound(static_cast<uLong>(content.size()));
        std::string stream(length, '\0');
        compress(reinterpret_cast<Bytef*>(&stream[0]), &length, reinterpret_cast<const Bytef*>(content.data()),
                 static_cast<uLong>(content.size()));
        stream.resize(length);
        names_.push_back(name);
        streams_.push_back(stream);
    }
    const PayloadFile* files()
    {
        pointers_.clear();
        files_.clear();
        for (std::string& s : streams_) pointers_.push_back(reinterpret_cast<unsigned char*>(&s[0]));
        for (size_t i = 0; i < streams_.size(); ++i) {
            unsigned size = static_cast<unsigned>(streams_[i].size());
            files_.push_back(PayloadFile{names_[i], &pointers_[i], 1, size, size, size, crc32(0, pointers_[i], size)});
        }
        return files_.data();
    }
    int count() const { return static_cast<int>(streams_.size()); }

private:
    std::vector<const wchar_t*> names_;
    std::vector<std::string> streams_;
    std::vector<unsigned char*> pointers_;
    std::vector<PayloadFile> files_;
};

// The entry's values, in a fixed order.
std::map<std::wstring, std::pair<DWORD, std::string>> entryValues(EntryScope scope)
{
    std::map<std::wstring, std::pair<DWORD, std::string>> values;
    for (const EntrySnapshot::Value& v : snapshotEntry(scope).values) values[v.name] = {v.type, v.data};
    return values;
}

bool entryExists(EntryScope scope) { return snapshotEntry(scope).existed; }

class InstallEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        createStringResFor(0x0409);
        root = testfiles::scratchFolder(L"install engine");
        programFolder = root + company + _D("vantrelDL\\");
        clean();
    }
    void TearDown() override
    {
        dlg.reset();
        clean();
        removeTree(root);
    }
    void clean()
    {
        removeTree(root);
        ASSERT_TRUE(ForceDirectories(programFolder));
        for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAMS}) removeTree(getSystemPath(csidl) + company);
        DeleteFile(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk"));
        removeInstalledProgramEntry(EntryScope::CurrentUser, programFolder);
    }
    InstallPlan planFor(const InstallOptions& options, const PayloadFile* payload = payloadFiles,
                        int count = payloadFileCount)
    {
        InstallPlan plan = planInstallation(options, scopeFolders(options.allUsers), programFolder);
        plan.payload = payload;
        plan.payloadCount = count;
        return plan;
    }
    // Everything an installation for the current user may change, byte for byte.
    std::map<std::wstring, std::string> machineState()
    {
        std::map<std::wstring, std::string> state;
        auto add = [&](const UnicodeString& folder) {
            for (const auto& entry : snapshotTree(folder)) state[(folder + entry.first.c_str()).str()] = entry.second;
        };
        add(root);
        add(getSystemPath(CSIDL_PERSONAL) + company);
        add(getSystemPath(CSIDL_PROGRAMS) + company);
        const UnicodeString link = getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk");
        state[link.str()] = testfiles::readAll(link);
        return state;
    }

    UnicodeString root, programFolder;
    std::unique_ptr<TmainDlg> dlg;
    ScriptedModalUI ui;
};

}  // namespace

// The same run, once through the wizard's form and once through the engine from a plan
// alone: the same lines in the same order, the same messages, the same outcome.
TEST_F(InstallEngine, ReportsLineForLineAndBoxForBoxWhatTheWizardShows)
{
    static unsigned char broken[] = "no zlib stream";
    static unsigned char* brokenChunks[] = {broken};
    std::vector<PayloadFile> damaged(payloadFiles, payloadFiles + payloadFileCount);
    damaged[2].chunks = brokenChunks;
    damaged[2].numChunks = 1;
    damaged[2].chunkSize = damaged[2].lastChunkSize = sizeof broken - 1;

    unique_hfile held;
    struct Case {
        const char* name;
        InstallOptions options;
        const PayloadFile* payload;
        std::function<void()> before;  // on the machine, before each of the two runs
    } cases[] = {
        {"every option", {false, true, true}, payloadFiles, [] {}},
        {"no links", {false, false, false}, payloadFiles, [] {}},
        {"a damaged payload file: undone", {false, true, true}, damaged.data(), [] {}},
        {"an upgrade", {false, true, false}, payloadFiles,
         [&] {
             RecordingReporter earlier;
             ASSERT_TRUE(InstallRun(planFor({false, true, true}), earlier).run().installed());
         }},
        {"a preference file held open", {false, true, true}, payloadFiles,
         [&] {
             ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL.ini"), "[PREFERENCES]\r\n"));
             held.reset(CreateFileW((programFolder + _D("vantrelDL.ini")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
             ASSERT_TRUE(held);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clean();
        c.before();
        ui.messages.clear();
        dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->payload = c.payload;
        dlg->edProgramPath->SetText(ExcludeTrailingPathDelimiter(root));
        dlg->cbCreateDesktopIcon->SetChecked(c.options.desktopIcon);
        dlg->cbCreateStartMenuItem->SetChecked(c.options.startMenu);
        dlg->cbInstallForAllUsers->SetChecked(false);
        std::vector<UnicodeString> wizardAdded;  // each line as added, what a silent run logs
        dlg->Memo2->OnLineAdded = [&](const UnicodeString& text) { wizardAdded.push_back(text); };
        const bool wizardInstalled = dlg->unzipFiles();
        held.reset();
        const std::vector<UnicodeString> wizardLines = testfiles::linesOf(*dlg->Memo2->Lines());
        std::vector<RecordingReporter::Message> wizardMessages;
        for (const MessageRequest& m : ui.messages) wizardMessages.push_back({m.text, m.type});
        const int wizardErrors = dlg->errorCount;
        dlg.reset();

        clean();
        c.before();
        ui.messages.clear();
        RecordingReporter reporter;
        InstallRun run(planFor(c.options, c.payload), reporter);
        const InstallRunResult result = run.run();
        held.reset();
        EXPECT_TRUE(ui.messages.empty()) << "the engine shows nothing itself";
        EXPECT_EQ(reporter.lines, wizardAdded);
        // ... and as a memo shows them (a line with a line break is two).
        TMemo memo(nullptr);
        for (const UnicodeString& text : reporter.lines) memo.Lines()->Add(text);
        EXPECT_EQ(testfiles::linesOf(*memo.Lines()), wizardLines);
        EXPECT_EQ(reporter.messages, wizardMessages);
        EXPECT_EQ(result.installed(), wizardInstalled);
        EXPECT_EQ(result.errorCount, wizardErrors);
        EXPECT_FALSE(wizardLines.empty());
    }
}

// A "cancel" at each step after the payload: the links, the preference file, "unInstall.ini"
// and the entry go or are put back, the old copies return, and no summary is shown.
TEST_F(InstallEngine, ACancelAtAnyStepAfterThePayloadLeavesTheMachineAsItWas)
{
    enum Point { afterPayload, links, description, entry, commit };
    const struct {
        const char* name;
        Point at;
    } points[] = {{"after the last payload file", afterPayload},
                  {"before the links", links},
                  {"before unInstall.ini", description},
                  {"before the entry", entry},
                  {"before the commit", commit}};
    for (bool upgrade : {false, true}) {
        for (const auto& p : points) {
            SCOPED_TRACE(std::string(upgrade ? "upgrade, " : "fresh, ") + p.name);
            clean();
            InstallPlan plan = planFor({false, true, true});
            plan.registerEntry = true;
            if (upgrade) {
                // An earlier installation whose files, links and entry differ from the new ones.
                RecordingReporter first;
                ASSERT_TRUE(InstallRun(plan, first).run().installed());
                for (int i = 0; i < payloadFileCount; ++i)
                    ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[i].fileName, "old copy"));
                ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL.ini"), "[PREFERENCES]\r\nALLUSERS=0\r\nold=1\r\n"));
                ASSERT_TRUE(fileio::writeAll(programFolder + _D("unInstall.ini"), "[defaults]\r\nold=1\r\n"));
                ASSERT_TRUE(fileio::writeAll(plan.desktopLink, "an old link"));
                ASSERT_TRUE(fileio::writeAll(plan.uninstallLinkPath, "an old uninstall link"));
                unique_hkey key;
                ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, installedProgramKey, 0, KEY_SET_VALUE, key.put()), ERROR_SUCCESS);
                const wchar_t comment[] = L"the user's own value";
                ASSERT_EQ(RegSetValueExW(key.get(), L"Comments", 0, REG_SZ, reinterpret_cast<const BYTE*>(comment),
                                         sizeof comment),
                          ERROR_SUCCESS);
                ASSERT_EQ(RegSetValueExW(key.get(), L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0.9"),
                                         4 * sizeof(wchar_t)),
                          ERROR_SUCCESS);
            }
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("the user's notes.txt"), "mine"));
            const auto before = machineState();
            const auto entryBefore = entryValues(EntryScope::CurrentUser);
            ASSERT_EQ(entryExists(EntryScope::CurrentUser), upgrade);

            bool cancel = false;
            std::vector<InstallRunStep> stepsSeen;
            InstallRunHooks hooks;
            hooks.cancelRequested = [&] { return cancel; };
            hooks.beforePayloadFile = [&](int index) {
                if (index == payloadFileCount && p.at == afterPayload) cancel = true;
            };
            hooks.beforeStep = [&](InstallRunStep step) {
                stepsSeen.push_back(step);
                const Point now = step == InstallRunStep::links                  ? links
                                  : step == InstallRunStep::uninstallDescription ? description
                                  : step == InstallRunStep::programEntry         ? entry
                                                                                 : commit;
                if (now == p.at) cancel = true;
            };
            RecordingReporter reporter;
            const InstallRunResult result = InstallRun(plan, reporter, hooks).run();

            EXPECT_EQ(result.outcome, InstallRunResult::Outcome::cancelled);
            EXPECT_FALSE(result.installed());
            EXPECT_TRUE(reporter.messages.empty()) << "no summary";
            EXPECT_EQ(stepsSeen.size(), static_cast<size_t>(p.at));  // no step after the cancel
            const auto after = machineState();
            for (const auto& file : before) {
                auto it = after.find(file.first);
                if (it == after.end()) {
                    ADD_FAILURE() << "gone: " << UnicodeString(file.first.c_str());
                    continue;
                }
                EXPECT_EQ(it->second, file.second) << UnicodeString(file.first.c_str());
            }
            for (const auto& file : after)
                EXPECT_EQ(before.count(file.first), 1u) << "left: " << UnicodeString(file.first.c_str());
            EXPECT_EQ(entryExists(EntryScope::CurrentUser), upgrade);
            EXPECT_EQ(entryValues(EntryScope::CurrentUser), entryBefore);
        }
    }
}

// Without a cancel the same hooks see every step, and the entry the run wrote names the
// new installation, with the size of the installation without the old copies.
TEST_F(InstallEngine, ACompleteRunPassesEveryCancelPointAndCommits)
{
    InstallPlan plan = planFor({false, true, true});
    plan.registerEntry = true;
    RecordingReporter first;
    ASSERT_TRUE(InstallRun(plan, first).run().installed());  // old copies for the second run
    std::vector<InstallRunStep> steps;
    InstallRunHooks hooks;
    hooks.beforeStep = [&](InstallRunStep step) { steps.push_back(step); };
    RecordingReporter reporter;
    const InstallRunResult result = InstallRun(plan, reporter, hooks).run();
    EXPECT_EQ(result.outcome, InstallRunResult::Outcome::completed);
    EXPECT_EQ(result.closingMessageId, idInstalledSuccessfully);
    EXPECT_EQ(steps, (std::vector<InstallRunStep>{InstallRunStep::links, InstallRunStep::uninstallDescription,
                                                  InstallRunStep::programEntry, InstallRunStep::commit}));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, stringResList[idInstalledSuccessfully]);
    EXPECT_EQ(readInstallLocation(EntryScope::CurrentUser), programFolder);
    const auto values = entryValues(EntryScope::CurrentUser);
    ASSERT_EQ(values.count(L"EstimatedSize"), 1u);
    DWORD size = 0;
    memcpy(&size, values.at(L"EstimatedSize").second.data(), sizeof size);
    EXPECT_EQ(size, folderSizeKB(programFolder));
    EXPECT_FALSE(FileExists(programFolder + payloadFiles[0].fileName + _D(".old")));
}

// The entry's snapshot as one line of text and back, and the rule that a restore touches
// only an entry that names this program folder.
TEST_F(InstallEngine, TheEntrySnapshotRoundTripsAndIsRestoredOnlyForItsFolder)
{
    EntrySnapshot snapshot;
    snapshot.scope = EntryScope::AllUsers;
    snapshot.existed = true;
    snapshot.read = true;
    const DWORD number = 0x01020304;
    snapshot.values = {{L"", REG_SZ, std::string("d\0e\0f\0\0\0", 8)},
                       {L"Name with blanks = and \u00e4", REG_SZ, std::string("x \n y", 5)},
                       {L"EstimatedSize", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
                       {L"Empty", REG_BINARY, std::string()}};
    const UnicodeString line = serialiseEntrySnapshot(snapshot);
    EXPECT_EQ(line.Pos(_D("\n")), 0);
    EntrySnapshot back;
    ASSERT_TRUE(parseEntrySnapshot(line, back));
    EXPECT_EQ(back.scope, snapshot.scope);
    EXPECT_TRUE(back.existed);
    EXPECT_EQ(back.values, snapshot.values);

    EntrySnapshot none;
    ASSERT_TRUE(parseEntrySnapshot(serialiseEntrySnapshot(none), back));
    EXPECT_FALSE(back.existed);
    EXPECT_EQ(back.scope, EntryScope::CurrentUser);
    EXPECT_TRUE(back.values.empty());

    for (const wchar_t* bad : {L"", L"entry", L"entry x none", L"entry u none extra", L"entry u values 41",
                               L"entry u values 4100 1 zz", L"entry u values 410 1 00", L"entry u values 4100 -1 00",
                               L"entry u values 4100 99999999999 00", L"entry u maybe", L"moved a b 1 2"}) {
        SCOPED_TRACE(UnicodeString(bad));
        EXPECT_FALSE(parseEntrySnapshot(bad, back));
    }

    // An entry that another installation wrote meanwhile stays; ours goes back.
    clean();
    EntrySnapshot empty = snapshotEntry(EntryScope::CurrentUser);
    ASSERT_FALSE(empty.existed);
    InstalledProgramEntry other;
    other.installLocation = root + _D("Elsewhere\\");
    ASSERT_TRUE(writeInstalledProgramEntry(EntryScope::CurrentUser, other));
    EXPECT_EQ(restoreEntry(empty, programFolder), EntryRestore::leftAlone);
    EXPECT_EQ(readInstallLocation(EntryScope::CurrentUser), other.installLocation);
    InstalledProgramEntry ours;
    ours.installLocation = ExcludeTrailingPathDelimiter(programFolder).UpperCase();
    ASSERT_TRUE(writeInstalledProgramEntry(EntryScope::CurrentUser, ours));
    EXPECT_EQ(restoreEntry(empty, programFolder), EntryRestore::removed);
    EXPECT_FALSE(entryExists(EntryScope::CurrentUser));
}

// A disk that fills up during the run is a full disk: the run is undone, its result says
// so, and a silent run ends with the exit code of a full disk.
TEST_F(InstallEngine, AFullDiskEndsAsAFullDisk)
{
    EXPECT_EQ(exitCodeOf(TmainDlg::InstallOutcome::diskFull), exitNotEnoughSpace);
    EXPECT_EQ(exitCodeOf(TmainDlg::InstallOutcome::failed), exitInstallErrors);
    UnicodeString fixtures = testfiles::unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "this machine cannot make a small disk";
    OwnPayload own;
    own.add(payloadFiles[0].fileName, std::string(20000, 'u'));
    own.add(payloadFiles[1].fileName, std::string(4 * 1024 * 1024, 'a'));
    const UnicodeString folder = _D("Q:\\full disk\\");
    programFolder = folder + company + _D("vantrelDL\\");
    ASSERT_TRUE(ForceDirectories(programFolder));
    RecordingReporter reporter;
    const InstallRunResult result = InstallRun(planFor({false, false, false}, own.files(), own.count()), reporter).run();
    EXPECT_EQ(result.outcome, InstallRunResult::Outcome::diskFull);
    EXPECT_EQ(result.closingMessageId, idInstallFailedDiskFull);
    EXPECT_FALSE(FileExists(programFolder + payloadFiles[0].fileName));
    removeTree(folder);
    programFolder = root + company + _D("vantrelDL\\");
}

namespace {
// A payload whose streams have restart points, as the build makes them, laid out in chunks
// of `chunkSize` bytes.
class PiecedPayload {
public:
    explicit PiecedPayload(unsigned chunkSize = 700000) : chunkSize_(chunkSize) {}
    void add(const wchar_t* name, const std::string& content)
    {
        restartdeflate::Bytes stream;
        EXPECT_TRUE(restartdeflate::compress(reinterpret_cast<const unsigned char*>(content.data()), content.size(), stream));
        std::vector<PayloadPiece> pieces;
        EXPECT_TRUE(restartdeflate::findPieces(stream.data(), stream.size(), pieces));
        names_.push_back(name);
        contents_.push_back(content);
        streams_.push_back(stream);
        pieces_.push_back(pieces);
    }
    // Piece `piece` of file `file` damaged in the middle. `crcSeesIt`: the recorded CRC-32 is
    // the stream's as built; else the damaged stream's, so that only the pieces' own checks
    // can find it.
    void damage(int file, unsigned piece, bool crcSeesIt)
    {
        if (crcSeesIt) crcOverride_[file] = crcOf(file);
        const PayloadPiece& p = pieces_[file][piece];
        streams_[file][p.streamOffset + p.streamLength / 2] ^= 0x55;
    }
    const PayloadFile* files()
    {
        pointers_.assign(streams_.size(), {});
        files_.clear();
        for (size_t i = 0; i < streams_.size(); ++i) {
            restartdeflate::Bytes& s = streams_[i];
            for (size_t at = 0; at < s.size(); at += chunkSize_) pointers_[i].push_back(&s[at]);
            const unsigned length = static_cast<unsigned>(s.size());
            const unsigned chunks = static_cast<unsigned>(pointers_[i].size());
            const unsigned last = length - (chunks - 1) * chunkSize_;
            const unsigned long crc = crcOverride_.count(static_cast<int>(i)) ? crcOverride_[static_cast<int>(i)]
                                                                              : crcOf(static_cast<int>(i));
            files_.push_back(PayloadFile{names_[i], pointers_[i].data(), chunks, chunks > 1 ? chunkSize_ : length, last,
                                         length, crc, pieces_[i].data(), static_cast<unsigned>(pieces_[i].size())});
        }
        return files_.data();
    }
    int count() const { return static_cast<int>(streams_.size()); }
    const std::string& content(int i) const { return contents_[i]; }
    const wchar_t* name(int i) const { return names_[i]; }
    unsigned pieceCount(int i) const { return static_cast<unsigned>(pieces_[i].size()); }

private:
    unsigned long crcOf(int file) const
    {
        return crc32(0, streams_[file].data(), static_cast<uInt>(streams_[file].size()));
    }
    unsigned chunkSize_;
    std::vector<const wchar_t*> names_;
    std::vector<std::string> contents_;
    std::vector<restartdeflate::Bytes> streams_;
    std::vector<std::vector<PayloadPiece>> pieces_;
    std::vector<std::vector<unsigned char*>> pointers_;
    std::vector<PayloadFile> files_;
    std::map<int, unsigned long> crcOverride_;
};

// Text with runs and stretches of noise: pieces that differ in their stream lengths.
std::string mixedContent(std::size_t length, unsigned seed)
{
    std::string out(length, '\0');
    unsigned state = seed;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = (i / 250000) % 3 == 1 ? static_cast<char>(state >> 24) : "payload text "[i % 13];
    }
    return out;
}

// Four files: one of many pieces, one of a single piece, one of exactly one interval, one of
// a few pieces over several chunks.
PiecedPayload fourFiles()
{
    PiecedPayload payload;
    payload.add(payloadFiles[0].fileName, mixedContent(5200000, 1));
    payload.add(payloadFiles[1].fileName, mixedContent(20000, 2));
    payload.add(payloadFiles[2].fileName, mixedContent(payloadRestartInterval, 3));
    payload.add(payloadFiles[3].fileName, mixedContent(2600000, 4));
    return payload;
}

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// The pieces of all files inflated on 2 or 8 threads install the files byte for byte as the
// single pass does, with the same memo, and leave no temporary, backup or record behind.
TEST_F(InstallEngine, ThePiecesOnThreadsInstallWhatTheSinglePassInstalls)
{
    PiecedPayload payload = fourFiles();
    ASSERT_GT(payload.pieceCount(0), 4u);
    ASSERT_EQ(payload.pieceCount(1), 1u);
    std::vector<UnicodeString> singlePass;
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        clean();
        // An upgrade of two of them.
        ASSERT_TRUE(fileio::writeAll(programFolder + payload.name(0), "old copy"));
        ASSERT_TRUE(fileio::writeAll(programFolder + payload.name(2), "old copy"));
        RecordingReporter reporter;
        InstallRunHooks hooks;
        hooks.extractionThreads = threads;
        const InstallRunResult result =
            InstallRun(planFor({false, false, false}, payload.files(), payload.count()), reporter, hooks).run();
        EXPECT_EQ(result.outcome, InstallRunResult::Outcome::completed);
        for (int i = 0; i < payload.count(); ++i)
            EXPECT_TRUE(testfiles::readAll(programFolder + payload.name(i)) == payload.content(i)) << i;
        for (const auto& entry : snapshotTree(programFolder))
            for (const wchar_t* leftover : {L".new", L".zip", L".old", L".journal"})
                EXPECT_FALSE(endsWith(entry.first, leftover)) << entry.first;
        if (threads == 1) {
            singlePass = reporter.lines;
        } else {
            EXPECT_EQ(reporter.lines, singlePass);
        }
    }
    EXPECT_FALSE(singlePass.empty());
}

// A damaged piece (whether the stream's CRC-32 sees it or only the pieces' own checks do), a
// "cancel" while the threads write, and a full disk: the folder is as it was before the run.
TEST_F(InstallEngine, AFailureOrACancelOnTheThreadsLeavesTheFolderAsItWas)
{
    enum Cancel { never, asTheThreadsStart, onceBytesAreWritten };
    struct Case {
        const char* what;
        int damagedFile;  // -1: none
        bool crcSeesIt;
        Cancel cancel;
        InstallRunResult::Outcome outcome;
    } cases[] = {
        {"a damaged piece that the CRC-32 sees", 3, true, never, InstallRunResult::Outcome::failed},
        {"a damaged piece that only its own check sees", 0, false, never, InstallRunResult::Outcome::failed},
        {"a cancel as the threads start", -1, false, asTheThreadsStart, InstallRunResult::Outcome::cancelled},
        {"a cancel while the pieces are written", -1, false, onceBytesAreWritten, InstallRunResult::Outcome::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[0].fileName, "old copy"));
        ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[3].fileName, "old copy"));
        ASSERT_TRUE(fileio::writeAll(programFolder + _D("notes.txt"), "the user's"));
        const auto before = machineState();
        PiecedPayload payload = fourFiles();
        if (c.damagedFile >= 0) payload.damage(c.damagedFile, payload.pieceCount(c.damagedFile) - 2, c.crcSeesIt);
        InstallRunHooks hooks;
        hooks.extractionThreads = 4;
        int asked = 0;
        bool sawBytes = false, cameToAFile = false;
        hooks.beforePayloadFile = [&](int) { cameToAFile = true; };
        // The run asks once before it makes the temporaries, the extraction once before its
        // threads start, then between pieces.
        if (c.cancel == asTheThreadsStart) hooks.cancelRequested = [&] { return ++asked >= 2; };
        if (c.cancel == onceBytesAreWritten)
            hooks.cancelRequested = [&] {
                for (int i = 0; i < payload.count() && !sawBytes; ++i) {
                    WIN32_FILE_ATTRIBUTE_DATA data;
                    const UnicodeString temporary = programFolder + payload.name(i) + _D(".new");
                    sawBytes = GetFileAttributesExW(temporary.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0;
                }
                return sawBytes;
            };
        RecordingReporter reporter;
        const InstallRunResult result =
            InstallRun(planFor({false, false, false}, payload.files(), payload.count()), reporter, hooks).run();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(machineState(), before);
        if (c.cancel == asTheThreadsStart) {
            EXPECT_FALSE(cameToAFile) << "the extraction stopped";
        }
        if (c.cancel == onceBytesAreWritten) {
            EXPECT_TRUE(sawBytes);
        }
        if (c.damagedFile >= 0) {
            const UnicodeString failure = stringResList[idFileNotCreated] + programFolder + payload.name(c.damagedFile) +
                                          _D(".zip") + stringResList[idRestartAsAdministrator];
            EXPECT_NE(std::find(reporter.lines.begin(), reporter.lines.end(), failure), reporter.lines.end());
        }
    }

    UnicodeString fixtures = testfiles::unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "this machine cannot make a small disk";
    SCOPED_TRACE("a full disk");
    PiecedPayload payload;
    payload.add(payloadFiles[0].fileName, std::string(20000, 'u'));
    payload.add(payloadFiles[1].fileName, std::string(4 * 1024 * 1024, 'a'));
    ASSERT_GT(payload.pieceCount(1), 1u);
    const UnicodeString folder = _D("Q:\\full disk\\");
    programFolder = folder + company + _D("vantrelDL\\");
    ASSERT_TRUE(ForceDirectories(programFolder));
    ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[0].fileName, "old copy"));
    const auto before = snapshotTree(folder);
    RecordingReporter reporter;
    InstallRunHooks hooks;
    hooks.extractionThreads = 4;
    const InstallRunResult result =
        InstallRun(planFor({false, false, false}, payload.files(), payload.count()), reporter, hooks).run();
    EXPECT_EQ(result.outcome, InstallRunResult::Outcome::diskFull);
    EXPECT_EQ(result.closingMessageId, idInstallFailedDiskFull);
    EXPECT_EQ(snapshotTree(folder), before);
    removeTree(folder);
    programFolder = root + company + _D("vantrelDL\\");
}

// ---- a kill after the payload: the record puts the later steps back ----

namespace {
// What a test's seam throws to end a run where a kill would.
struct Killed {};

struct SeenStep {
    UnicodeString step, path;
};

// A line as the record writes it: its text, the text's CRC-32, CR LF.
std::string recordLine(const std::string& text)
{
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    return text + "|" + crc + "\r\n";
}
}  // namespace

// An upgrade killed at each step from the first link's replacement up to the commit: the
// next run's recovery leaves the links, both INI files, the payload and the entry as they
// were, byte for byte and value for value; the record goes.
TEST_F(InstallEngine, AnUpgradeKilledBetweenTheLinksAndTheCommitIsPutBackByTheNextRun)
{
    InstallPlan plan = planFor({false, true, true});
    plan.registerEntry = true;
    auto oldInstallation = [&] {
        clean();
        RecordingReporter first;
        ASSERT_TRUE(InstallRun(plan, first).run().installed());
        for (int i = 0; i < payloadFileCount; ++i)
            ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[i].fileName, "old copy"));
        ASSERT_TRUE(fileio::writeAll(plan.preferenceFile, "[PREFERENCES]\r\nALLUSERS=0\r\nold=1\r\n"));
        ASSERT_TRUE(fileio::writeAll(plan.uninstallFile, "[defaults]\r\nold=1\r\n[mine]\r\nkept=1\r\n"));
        ASSERT_TRUE(fileio::writeAll(plan.desktopLink, "an old link"));
        ASSERT_TRUE(fileio::writeAll(plan.startMenuProgramLinkPath, "an old program link"));
        ASSERT_TRUE(fileio::writeAll(plan.uninstallLinkPath, "an old uninstall link"));
        ASSERT_TRUE(setEntrySize(EntryScope::CurrentUser, 12345));
    };
    // Where the steps are: the first at which the desktop link holds its new bytes, and the
    // commit's line.
    oldInstallation();
    std::vector<SeenStep> seen;
    size_t firstLink = 0, commitLine = 0;
    setupStepSeam() = [&](const UnicodeString& step, const UnicodeString& path) -> DWORD {
        seen.push_back({step, path});
        if (!firstLink && testfiles::readAll(plan.desktopLink) != "an old link") firstLink = seen.size();
        return 0;
    };
    RecordingReporter counting;
    ASSERT_TRUE(InstallRun(plan, counting).run().installed());
    setupStepSeam() = nullptr;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].step == _D("record line") && seen[i].path == _D("committed")) commitLine = i + 1;
    }
    ASSERT_GT(firstLink, 0u);
    ASSERT_GT(commitLine, firstLink);
    // The new installation's description keeps the other keys and sections of the old one.
    EXPECT_EQ(testfiles::readAll(plan.uninstallFile).find("[mine]\r\nkept=1\r\n") != std::string::npos, true);

    // From the first step after the desktop link took its new bytes up to (not past) the commit.
    for (size_t killAt = firstLink; killAt <= commitLine; ++killAt) {
        SCOPED_TRACE(std::to_string(killAt) + ": before " + seen[killAt - 1].step.toUtf8() + " " +
                     seen[killAt - 1].path.toUtf8());
        oldInstallation();
        const auto before = machineState();
        const auto entryBefore = entryValues(EntryScope::CurrentUser);
        size_t step = 0;
        setupStepSeam() = [&](const UnicodeString&, const UnicodeString&) -> DWORD {
            if (++step == killAt) throw Killed();
            return 0;
        };
        RecordingReporter reporter;
        EXPECT_THROW(InstallRun(plan, reporter).run(), Killed);
        setupStepSeam() = nullptr;
        UnicodeString problem;
        ASSERT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
        const auto after = machineState();
        for (const auto& file : before) {
            auto it = after.find(file.first);
            if (it == after.end()) {
                ADD_FAILURE() << "gone: " << UnicodeString(file.first.c_str());
                continue;
            }
            EXPECT_EQ(it->second, file.second) << UnicodeString(file.first.c_str());
        }
        for (const auto& file : after)
            EXPECT_EQ(before.count(file.first), 1u) << "left: " << UnicodeString(file.first.c_str());
        EXPECT_EQ(entryValues(EntryScope::CurrentUser), entryBefore);
    }
}

// The entry's line in a killed run's record: put back by the next run while the entry
// names this program folder (or has no location yet), left alone once it names another;
// and only a line of this product's own key, in the scope of its snapshot, counts.
TEST_F(InstallEngine, AKilledRunsEntryLineIsPutBackOnlyForThisFolderAndOnlyForOurKey)
{
    const std::string ours = UnicodeString(installedProgramKey).toUtf8();
    const std::string other = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{another product}";
    const struct {
        const char* name;
        std::string line;         // the record's entry line ("" for a run that was killed)
        const wchar_t* location;  // the entry's InstallLocation when the next run comes
        bool putBack;             // the entry as it was before the killed run
    } cases[] = {
        {"killed: names this folder", "", nullptr, true},
        {"killed: names another folder", "", L"elsewhere", false},
        {"planted: our key", "entry|HKEY_CURRENT_USER\\" + ours + "|entry u none", nullptr, true},
        {"planted: another key", "entry|HKEY_CURRENT_USER\\" + other + "|entry u none", nullptr, false},
        {"planted: our key, the other scope", "entry|HKEY_LOCAL_MACHINE\\" + ours + "|entry u none", nullptr, false},
        {"planted: no key", "entry||entry u none", nullptr, false},
    };
    InstallPlan plan = planFor({false, false, false});
    plan.registerEntry = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean();
        const bool killed = c.line.empty();
        if (killed) {
            // No entry before the run; the run is killed at its commit, its entry written.
            ASSERT_FALSE(entryExists(EntryScope::CurrentUser));
            setupStepSeam() = [](const UnicodeString& step, const UnicodeString& path) -> DWORD {
                if (step == _D("record line") && path == _D("committed")) throw Killed();
                return 0;
            };
            RecordingReporter reporter;
            EXPECT_THROW(InstallRun(plan, reporter).run(), Killed);
            setupStepSeam() = nullptr;
        } else {
            // An entry of this installation and a record that names no file.
            InstalledProgramEntry entry;
            entry.installLocation = programFolder;
            ASSERT_TRUE(writeInstalledProgramEntry(EntryScope::CurrentUser, entry));
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDLSetup.journal"),
                                         recordLine("vantrelDL setup journal 2") + recordLine(c.line)));
        }
        ASSERT_TRUE(entryExists(EntryScope::CurrentUser));
        if (c.location) {
            InstalledProgramEntry another;
            another.installLocation = root + c.location;
            ASSERT_TRUE(writeInstalledProgramEntry(EntryScope::CurrentUser, another));
        }
        const auto entryBefore = entryValues(EntryScope::CurrentUser);
        UnicodeString problem;
        ASSERT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
        EXPECT_FALSE(FileExists(programFolder + _D("vantrelDLSetup.journal")));
        if (c.putBack)
            EXPECT_FALSE(entryExists(EntryScope::CurrentUser)) << "there was none before";
        else
            EXPECT_EQ(entryValues(EntryScope::CurrentUser), entryBefore) << "not touched";
    }
    removeInstalledProgramEntry(EntryScope::CurrentUser, root + _D("elsewhere"));
}

// The record reaches the disk per phase: an upgrade flushes it once after the list of
// backups, once for the entry and once for the commit, each traced with its number.
TEST_F(InstallEngine, AnUpgradeFlushesTheRecordOncePerPhase)
{
    InstallPlan plan = planFor({false, true, true});
    plan.registerEntry = true;
    RecordingReporter first;
    ASSERT_TRUE(InstallRun(plan, first).run().installed());
    std::vector<UnicodeString> flushes;
    setTraceSink([&](const UnicodeString& line, bool) {
        if (line.Pos(_D("setup journal: flush")) == 1) flushes.push_back(line);
    });
    RecordingReporter reporter;
    const bool installed = InstallRun(plan, reporter).run().installed();
    setTraceSink(nullptr);
    EXPECT_TRUE(installed);
    ASSERT_EQ(flushes.size(), 3u);
    EXPECT_EQ(flushes[0].Pos(_D("setup journal: flush 1 (backups) ")), 1) << flushes[0];
    EXPECT_EQ(flushes[1].Pos(_D("setup journal: flush 2 (entry) ")), 1) << flushes[1];
    EXPECT_EQ(flushes[2].Pos(_D("setup journal: flush 3 (commit) ")), 1) << flushes[2];
}
