// A setup run that never lies and never damages: a damaged payload stops before anything is
// written, a failed write makes the error summary, and a failed run puts the machine back.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "payload/payloadTable.h"
#include "setupstate/exitCodes.h"
#include "startup/startup.h"
#include "startup/unattended.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"
#include "winutil/folders.h"
#include "winutil/installedProgramEntry.h"
#include "wizard/installJournal.h"
#include "wizard/mainDlg.h"
#include "wizard/payloadCheck.h"
#include "wizard/silentRun.h"

#include <shlobj.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testfiles::readAll;
using testfiles::changedPaths;
using testfiles::removeTree;
using testfiles::snapshotTree;
using testfiles::TreeSnapshot;
using testfiles::unixFolderFromEnv;

const UnicodeString company = _D("Tarnwick IT Solutions LTD");

const std::vector<std::wstring> none;

// Starts the installed application and waits until it shows its main form; the process,
// or nothing when it does not come that far.
unique_handle startApplication(const UnicodeString& exe)
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring commandLine = L"\"" + exe.str() + L"\"";
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        ExtractFilePath(exe).c_str(), &si, &pi))
        return unique_handle();
    unique_handle process(pi.hProcess), thread(pi.hThread);
    for (int i = 0; i < 100; ++i) {
        Sleep(100);
        for (HWND w = FindWindowW(L"TMainForm", nullptr); w; w = FindWindowExW(nullptr, w, L"TMainForm", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pi.dwProcessId) return process;
        }
    }
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 5000);
    return unique_handle();
}

// The payload of a test: single-chunk files with streams of our own.
class OwnPayload {
public:
    void add(const wchar_t* name, const std::string& content)
    {
        uLongf length = compressBound(static_cast<uLong>(content.size()));
        std::string stream(length, '\0');
        compress(reinterpret_cast<Bytef*>(&stream[0]), &length, reinterpret_cast<const Bytef*>(content.data()),
                 static_cast<uLong>(content.size()));
        stream.resize(length);
        addStream(name, stream);
    }
    // A stream as it is, damaged or not (its checksum is taken from it all the same).
    void addStream(const wchar_t* name, const std::string& stream)
    {
        names_.push_back(name);
        streams_.push_back(stream);
    }
    // The table; valid until the next add().
    const PayloadFile* files()
    {
        pointers_.clear();
        files_.clear();
        for (std::string& s : streams_) pointers_.push_back(reinterpret_cast<unsigned char*>(&s[0]));
        for (size_t i = 0; i < streams_.size(); ++i) {
            unsigned size = static_cast<unsigned>(streams_[i].size());
            unsigned long crc = crc32(0, pointers_[i], size);
            files_.push_back(PayloadFile{names_[i], &pointers_[i], 1, size, size, size, crc});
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

// A deep copy of the embedded payload table whose streams a test may damage.
class PayloadCopy {
public:
    PayloadCopy() : files(payloadFiles, payloadFiles + payloadFileCount)
    {
        chunks.resize(files.size());
        pointers.resize(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            for (unsigned c = 0; c < files[i].numChunks; ++c) {
                unsigned size = c + 1 < files[i].numChunks ? files[i].chunkSize : files[i].lastChunkSize;
                chunks[i].emplace_back(reinterpret_cast<const char*>(files[i].chunks[c]), size);
            }
            for (std::string& c : chunks[i]) pointers[i].push_back(reinterpret_cast<unsigned char*>(&c[0]));
            files[i].chunks = pointers[i].data();
        }
    }
    std::vector<PayloadFile> files;
    std::vector<std::vector<std::string>> chunks;
    std::vector<std::vector<unsigned char*>> pointers;
};

class InstallSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        createStringResFor(0x0409);
        root = testfiles::scratchFolder(L"install safety");
        programFolder = root + company + _D("\\vantrelDL\\");
        cleanShellFolders();
        setSetupExitCode(exitNormal);
    }
    void TearDown() override
    {
        setupStepSeam() = nullptr;
        dlg.reset();
        removeTree(root);
        cleanShellFolders();
        setSetupExitCode(exitNormal);
    }
    void cleanShellFolders()
    {
        for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAMS, CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_PROGRAMS})
            removeTree(getSystemPath(csidl) + company);
        for (int csidl : {CSIDL_DESKTOP, CSIDL_COMMON_DESKTOPDIRECTORY})
            DeleteFile(getSystemPath(csidl) + _D("vantrelDL.lnk"));
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, installedProgramKey, KEY_WOW64_64KEY, 0);
        RegDeleteKeyW(HKEY_CURRENT_USER, installedProgramKey);
    }
    bool shellFoldersUntouched()
    {
        return !DirectoryExists(getSystemPath(CSIDL_PERSONAL) + company) &&
               !DirectoryExists(getSystemPath(CSIDL_PROGRAMS) + company) &&
               !FileExists(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk"));
    }
    // A dialog for a direct run, which expects the program folder to exist.
    TmainDlg& newDialog(const UnicodeString& folder)
    {
        ForceDirectories(folder + company + _D("\\vantrelDL"));
        dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->edProgramPath->SetText(folder);
        return *dlg;
    }
    // "install" on the second page, as the user clicks it, with the given payload.
    void clickInstall(const UnicodeString& folder, const PayloadFile* payload, int payloadCount)
    {
        dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->Show();  // (proposes its own folder)
        dlg->edProgramPath->SetText(folder);
        dlg->payload = payload;
        dlg->payloadCount = payloadCount;
        dlg->currentStep = 2;
        SendMessageW(dlg->btnOK->Handle(), BM_CLICK, 0, 0);
    }
    // A silent installation into `folder` for all users or the current user; its log lines.
    TmainDlg::InstallOutcome installSilently(const UnicodeString& folder, bool allUsers, std::vector<UnicodeString>* log = nullptr)
    {
        SilentInstallRequest request;
        request.level = privAllUsers;
        request.allUsers = allUsers;
        request.folderGiven = true;
        request.folder = folder;
        return runSilentInstall(request, [log](bool, const UnicodeString& line) {
            if (log) log->push_back(line);
        });
    }
    std::vector<UnicodeString> memoLines() { return testfiles::linesOf(*dlg->Memo2->Lines()); }
    bool memoHas(const UnicodeString& line)
    {
        for (const UnicodeString& l : memoLines())
            if (l == line) return true;
        return false;
    }
    // Files that a run may never leave behind: temporaries and moved-aside copies.
    int leftovers(const UnicodeString& folder)
    {
        int count = 0;
        for (const auto& file : snapshotTree(folder)) {
            UnicodeString name(file.first.c_str());
            if (name.Pos(_D(".zip")) > 0 || name.Pos(movedAsideSuffix) > 0 || name.Pos(_D(".new")) > 0) ++count;
        }
        return count;
    }

    UnicodeString root, programFolder;
    std::unique_ptr<TmainDlg> dlg;
    ScriptedModalUI ui;
};

}  // namespace

TEST_F(InstallSafety, TheEmbeddedPayloadIsIntactAndEveryDamageIsFound)
{
    ASSERT_EQ(firstDamagedPayloadFile(payloadFiles, payloadFileCount), -1);

    int multiChunk = -1;
    for (int i = 0; i < payloadFileCount; ++i)
        if (payloadFiles[i].numChunks > 1) multiChunk = i;
    const int last = payloadFileCount - 1;
    struct Case {
        const char* name;
        int file;
        void (*damage)(PayloadCopy&, int);
    } cases[] = {
        {"first byte of the first file flipped", 0, [](PayloadCopy& p, int f) { p.chunks[f][0][0] ^= 0x01; }},
        {"last byte of the last file flipped", last,
         [](PayloadCopy& p, int f) { p.chunks[f].back().back() ^= 0x80; }},
        {"a byte in the middle of a language file", 2,
         [](PayloadCopy& p, int f) { p.chunks[f][0][p.chunks[f][0].size() / 2] ^= 0x10; }},
        {"last chunk one byte short", 3, [](PayloadCopy& p, int f) { --p.files[f].lastChunkSize; }},
        {"a chunk missing", 1, [](PayloadCopy& p, int f) { --p.files[f].numChunks; }},
        {"a byte of a later chunk flipped", multiChunk,
         [](PayloadCopy& p, int f) { p.chunks[f].back()[0] ^= 0x01; }},
    };
    for (const Case& c : cases) {
        if (c.file < 0) continue;  // a build whose streams all fit in one chunk
        SCOPED_TRACE(c.name);
        PayloadCopy copy;
        ASSERT_EQ(firstDamagedPayloadFile(copy.files.data(), payloadFileCount), -1);
        c.damage(copy, c.file);
        EXPECT_EQ(firstDamagedPayloadFile(copy.files.data(), payloadFileCount), c.file);
    }
}

// Through the wizard's "install": the first stream, one in the middle and the last, so that
// a check that leaves out an end of the table fails here.
TEST_F(InstallSafety, ADamagedPayloadEndsWithItsMessageAndExitCodeHavingWrittenNothing)
{
    for (int damaged : {0, payloadFileCount / 2, payloadFileCount - 1}) {
        SCOPED_TRACE(UnicodeString(payloadFiles[damaged].fileName).toUtf8());
        ui.messages.clear();
        setSetupExitCode(exitNormal);
        PayloadCopy copy;
        std::string& chunk = copy.chunks[damaged].back();
        chunk[chunk.size() / 2] ^= 0x04;
        clickInstall(root + _D("target"), copy.files.data(), payloadFileCount);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].type, mtError);
        EXPECT_EQ(ui.messages[0].text, stringResList[44] + payloadFiles[damaged].fileName);
        EXPECT_EQ(setupExitCode(), exitDamagedPayload);
        EXPECT_EQ(setupExitCode(), 7);
        EXPECT_TRUE(Application->Terminated());
        EXPECT_NE(dlg->currentStep, 3);
        EXPECT_EQ(dlg->Memo2->Lines()->Count(), 0);
        EXPECT_TRUE(snapshotTree(root).empty());
        EXPECT_TRUE(shellFoldersUntouched());
    }
    setSetupExitCode(exitNormal);
}

TEST_F(InstallSafety, TheEntryEndsWithTheCodeTheWizardSet)
{
    struct Platform : StartupPlatform {
        bool running = false;
        int wizardCode = exitNormal;
        void createStringRes() override {}
        bool verifyRunningProcesses() override { return !running; }
        m_osVersion::osVersion getWinVersion() override { return m_osVersion::osUnknown; }
        int getProcessElevation(TOKEN_ELEVATION_TYPE*, int* isAdmin) override { return *isAdmin = 0; }
        void runSetup(privileges) override { setSetupExitCode(wizardCode); }
    };
    struct Case {
        bool running;
        int wizardCode, exitCode;
    } cases[] = {{false, exitNormal, 0}, {false, exitDamagedPayload, 7}, {true, exitNormal, -1}};
    for (const Case& c : cases) {
        setSetupExitCode(exitNormal);
        Platform platform;
        platform.running = c.running;
        platform.wizardCode = c.wizardCode;
        EXPECT_EQ(setupMain(platform), c.exitCode);
    }
}

TEST_F(InstallSafety, AnUninstallDescriptionThatCannotBeWrittenMakesTheErrorSummary)
{
    struct Case {
        const char* name;
        bool folderInTheWay;  // else the file is held open with no sharing
    } cases[] = {{"a folder named unInstall.ini", true}, {"unInstall.ini held open", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        removeTree(root);
        ASSERT_TRUE(ForceDirectories(programFolder));
        UnicodeString ini = programFolder + _D("unInstall.ini");
        unique_hfile held;
        if (c.folderInTheWay) {
            ASSERT_TRUE(CreateDir(ini));
        } else {
            held.reset(CreateFileW(ini.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
            ASSERT_TRUE(held);
        }
        newDialog(root);
        EXPECT_TRUE(dlg->unzipFiles());
        held.reset();
        EXPECT_EQ(dlg->errorCount, 1);
        EXPECT_EQ(memoLines().back(), stringResList[45] + ini);
        // The writer's own message once, then the error summary.
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].type, mtError);
        EXPECT_EQ(ui.messages[1].text, stringResList[28]);
        EXPECT_EQ(leftovers(programFolder), 0);
        cleanShellFolders();
    }
}

TEST_F(InstallSafety, ARepairWithAFileInUseLeavesTheOldInstallationAsItWas)
{
    struct Case {
        const char* name;
        bool applicationRuns;  // else another program holds the last library open
    } cases[] = {{"a library held open without sharing", false}, {"the application started meanwhile", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        ui.messages.clear();
        newDialog(root);
        ASSERT_TRUE(dlg->unzipFiles());
        // The old installation differs from what the setup carries.
        for (const wchar_t* name : {L"vantrelDLUninst.exe", L"libeay32.dll", L"vantrelDL.ini"}) {
            std::string bytes = readAll(programFolder + name);
            ASSERT_TRUE(fileio::writeAll(programFolder + name, bytes + "; the old installation\r\n"));
        }
        const auto before = snapshotTree(root);
        const auto shellBefore = snapshotTree(getSystemPath(CSIDL_PROGRAMS) + company);

        UnicodeString held;
        unique_hfile lock;
        unique_handle running;
        if (c.applicationRuns) {
            held = programFolder + _D("vantrelDL.exe");
            running = startApplication(held);
            ASSERT_TRUE(running);
        } else {
            held = programFolder + payloadFiles[payloadFileCount - 1].fileName;
            lock.reset(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(lock);
        }
        ui.messages.clear();
        newDialog(root);
        EXPECT_FALSE(dlg->unzipFiles());
        lock.reset();
        if (running) {
            TerminateProcess(running.get(), 0);
            WaitForSingleObject(running.get(), 5000);
            running.reset();
        }

        EXPECT_EQ(snapshotTree(root), before) << "byte for byte the old installation";
        EXPECT_EQ(snapshotTree(getSystemPath(CSIDL_PROGRAMS) + company), shellBefore);
        EXPECT_TRUE(memoHas(stringResList[46] + held));
        EXPECT_TRUE(memoHas(stringResList[47]));
        EXPECT_TRUE(memoHas(stringResList[48] + programFolder + payloadFiles[0].fileName));
        EXPECT_EQ(dlg->errorCount, 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, stringResList[28]);

        // The application still starts from it.
        unique_handle again = startApplication(programFolder + _D("vantrelDL.exe"));
        EXPECT_TRUE(again) << "the application shows its main form";
        if (again) {
            TerminateProcess(again.get(), 0);
            WaitForSingleObject(again.get(), 5000);
        }
    }
}

TEST_F(InstallSafety, AFreshInstallThatFailsOnTheThirdFileLeavesNothing)
{
    UnicodeString fixtures = unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "this machine cannot make a small disk";
    // Two small files fit on the 256 KB disk; the third inflates to 4 MB. (The wizard's
    // free-space gate would stop at such a disk; the run is started directly.)
    OwnPayload own;
    own.add(payloadFiles[0].fileName, std::string(20000, 'u'));
    own.add(payloadFiles[1].fileName, std::string(30000, 'a'));
    own.add(payloadFiles[2].fileName, std::string(4 * 1024 * 1024, 'g'));
    own.add(payloadFiles[3].fileName, std::string(100, 'd'));
    const UnicodeString folder = _D("Q:\\fresh install\\");
    const UnicodeString program = folder + company + _D("\\vantrelDL\\");
    newDialog(folder);
    dlg->payload = own.files();
    dlg->payloadCount = own.count();
    EXPECT_FALSE(dlg->unzipFiles());

    EXPECT_TRUE(memoHas(stringResList[21] + program + payloadFiles[2].fileName)) << "the third file was begun";
    EXPECT_TRUE(memoHas(stringResList[49] + program + payloadFiles[0].fileName));
    EXPECT_TRUE(snapshotTree(program).empty()) << "nothing of the run is left in the program folder";
    EXPECT_TRUE(shellFoldersUntouched());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[28]);
    removeTree(folder);
}

TEST_F(InstallSafety, AFailedInstallRemovesTheFoldersThatInstallMade)
{
    OwnPayload own;
    own.add(payloadFiles[0].fileName, "the uninstaller");
    own.add(payloadFiles[1].fileName, "the application");
    own.addStream(payloadFiles[2].fileName, "no zlib stream");
    clickInstall(root + _D("new\\folder"), own.files(), own.count());

    EXPECT_TRUE(memoHas(stringResList[47]));
    EXPECT_TRUE(snapshotTree(root).empty()) << "the folders that install made are gone";
    EXPECT_TRUE(shellFoldersUntouched());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, stringResList[28]);
    EXPECT_EQ(ui.messages[1].text, stringResList[15]);
}

TEST_F(InstallSafety, ARunKilledHalfWayIsCompletedByTheNextRun)
{
    newDialog(root);
    ASSERT_TRUE(dlg->unzipFiles());
    const auto installed = snapshotTree(root);
    // Killed while it extracted the English language file: the old copies of the first files
    // are moved aside (and recorded), the language file is half written and its stream
    // file is there.
    auto killHalfWay = [this] {
        InstallJournal killed;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(killed.moveAside(programFolder + payloadFiles[i].fileName), InstallJournal::Aside::movedAside);
        ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[0].fileName, "new uninstaller"));
        ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[2].fileName, "<?xml half"));
        ASSERT_TRUE(killed.willCreateTemporary(programFolder + payloadFiles[2].fileName + _D(".zip")));
        ASSERT_TRUE(fileio::writeAll(programFolder + payloadFiles[2].fileName + _D(".zip"), "x\x9c"));
    };

    // What the killed run left restores the old installation ...
    killHalfWay();
    UnicodeString problem;
    EXPECT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
    EXPECT_EQ(changedPaths(installed, snapshotTree(root)), none);

    // A backup that is no longer the file the record names (the user put another file of
    // that name there since) is the user's: it stays, and nothing is renamed over it.
    killHalfWay();
    const UnicodeString language = programFolder + payloadFiles[2].fileName;
    ASSERT_TRUE(DeleteFile(movedAsideName(language)));
    ASSERT_TRUE(fileio::writeAll(movedAsideName(language), "the user's own file"));
    EXPECT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
    EXPECT_EQ(readAll(movedAsideName(language)), "the user's own file");
    EXPECT_EQ(readAll(language), "<?xml half");
    EXPECT_EQ(readAll(programFolder + payloadFiles[0].fileName), installed.at((company + _D("\\vantrelDL\\") + payloadFiles[0].fileName).str()));
    DeleteFile(movedAsideName(language));
    ASSERT_TRUE(fileio::writeAll(language, installed.at((company + _D("\\vantrelDL\\") + payloadFiles[2].fileName).str())));

    // ... and a next run after such a kill completes the installation, leaving nothing behind.
    killHalfWay();
    ui.messages.clear();
    newDialog(root);
    EXPECT_TRUE(dlg->unzipFiles());
    EXPECT_EQ(changedPaths(installed, snapshotTree(root)), none);
    EXPECT_EQ(leftovers(root), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[29]);
}

TEST_F(InstallSafety, TheJournalMovesAsideOnlyWhatItCanPutBack)
{
    auto file = [this](const wchar_t* name) { return root + name; };
    ASSERT_TRUE(fileio::writeAll(file(L"plain"), "old"));
    ASSERT_TRUE(fileio::writeAll(file(L"read-only"), "old"));
    SetFileAttributesW(file(L"read-only").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(fileio::writeAll(file(L"held"), "old"));
    unique_hfile held(CreateFileW(file(L"held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    using Aside = InstallJournal::Aside;
    struct Case {
        const wchar_t* name;
        Aside outcome;
        bool movedAside;
    } cases[] = {
        {L"plain", Aside::movedAside, true},
        {L"read-only", Aside::leftInPlace, false},
        {L"held", Aside::inUse, false},
        {L"absent", Aside::absent, false},
    };
    InstallJournal journal;
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.name).toUtf8());
        EXPECT_EQ(journal.moveAside(file(c.name)), c.outcome);
        EXPECT_EQ(FileExists(movedAsideName(file(c.name))), c.movedAside);
        EXPECT_EQ(FileExists(file(c.name)), !c.movedAside && c.outcome != Aside::absent);
    }
    held.reset();

    // A new copy that could not be written gives way to the old one.
    ASSERT_TRUE(fileio::writeAll(file(L"plain"), "half"));
    EXPECT_TRUE(journal.restore(file(L"plain")));
    EXPECT_EQ(readAll(file(L"plain")), "old");
    EXPECT_FALSE(journal.restore(file(L"plain")));

    // A rollback: created files go, old copies come back, made folders go (deepest first).
    ASSERT_TRUE(journal.createFolders(file(L"a\\b")));
    journal.willCreate(file(L"a\\b\\new"));
    ASSERT_TRUE(fileio::writeAll(file(L"a\\b\\new"), "new"));
    ASSERT_EQ(journal.moveAside(file(L"plain")), Aside::movedAside);
    ASSERT_TRUE(fileio::writeAll(file(L"plain"), "new"));
    std::vector<InstallJournal::UndoStep> steps = journal.rollback();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(steps[0].kind == InstallJournal::UndoStep::removed && steps[0].path == file(L"a\\b\\new"));
    EXPECT_TRUE(steps[1].kind == InstallJournal::UndoStep::restored && steps[1].path == file(L"plain"));
    EXPECT_TRUE(steps[2].kind == InstallJournal::UndoStep::removed && steps[2].path == file(L"a\\b"));
    EXPECT_TRUE(steps[3].kind == InstallJournal::UndoStep::removed && steps[3].path == file(L"a"));
    EXPECT_EQ(readAll(file(L"plain")), "old");
    EXPECT_FALSE(DirectoryExists(file(L"a")));

    // A commit: the old copy goes, the new one stays.
    ASSERT_EQ(journal.moveAside(file(L"plain")), Aside::movedAside);
    ASSERT_TRUE(fileio::writeAll(file(L"plain"), "new"));
    EXPECT_TRUE(journal.commit().empty());
    EXPECT_EQ(readAll(file(L"plain")), "new");
    EXPECT_FALSE(FileExists(movedAsideName(file(L"plain"))));
    SetFileAttributesW(file(L"read-only").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- what a run may restore or delete: only what it (or a killed run, provably) made ----

namespace {
// The names in a snapshot that end like a moved-aside copy or a temporary.
int setupEndings(const TreeSnapshot& files)
{
    int count = 0;
    for (const auto& file : files) {
        UnicodeString name(file.first.c_str());
        if (name.Pos(_D(".zip")) > 0 || name.Pos(movedAsideSuffix) > 0 || name.Pos(_D(".new")) > 0) ++count;
    }
    return count;
}
}  // namespace

TEST_F(InstallSafety, TheUsersOldFilesAreNeverTakenForTheSetupsBackups)
{
    const UnicodeString library = payloadFiles[payloadFileCount - 1].fileName;
    struct Case {
        const char* name;
        bool installedBefore;
        const wchar_t* usersOld;  // the user's own file (or folder) of a backup's name
        bool isFolder;
        bool libraryHeld;         // another program holds the last library: the run fails
    } cases[] = {
        {"a user's vantrelDL.exe.old, a library held open: the repair fails", true, L"vantrelDL.exe.old", false, true},
        {"a folder vantrelDL_gb.xml.old, a library held open: the repair fails", true, L"vantrelDL_gb.xml.old", true, true},
        {"a user's vantrelDL_gb.xml.old on a fresh install that succeeds", false, L"vantrelDL_gb.xml.old", false, false},
        {"a user's vantrelDL.exe.old on a repair that succeeds", true, L"vantrelDL.exe.old", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        ASSERT_TRUE(ForceDirectories(programFolder));
        if (c.installedBefore) {
            newDialog(root);
            ASSERT_TRUE(dlg->unzipFiles());
        }
        const UnicodeString usersOld = programFolder + c.usersOld;
        if (c.isFolder) {
            ASSERT_TRUE(CreateDir(usersOld));
            ASSERT_TRUE(fileio::writeAll(usersOld + _D("\\inside.txt"), "the user's folder"));
        } else {
            ASSERT_TRUE(fileio::writeAll(usersOld, "the user's file."));  // 16 bytes
        }
        const auto before = snapshotTree(root);
        unique_hfile lock;
        if (c.libraryHeld) {
            lock.reset(CreateFileW((programFolder + library).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(lock);
        }
        ui.messages.clear();
        newDialog(root);
        const bool installed = dlg->unzipFiles();
        lock.reset();

        const auto after = snapshotTree(root);
        EXPECT_FALSE(FileExists(programFolder + _D("vantrelDLSetup.journal")));
        if (c.libraryHeld) {
            EXPECT_FALSE(installed);
            EXPECT_EQ(changedPaths(before, after), none) << "byte for byte what was there before";
            continue;
        }
        EXPECT_TRUE(installed);
        for (const auto& file : before)
            if (UnicodeString(file.first.c_str()).Pos(c.usersOld) == 1) {
                ASSERT_EQ(after.count(file.first), 1u) << UnicodeString(file.first.c_str());
                EXPECT_EQ(after.at(file.first), file.second) << UnicodeString(file.first.c_str());
            }
        EXPECT_EQ(setupEndings(after), setupEndings(before)) << "no backup or temporary of the run is left";
        for (int i = 0; i < payloadFileCount; ++i)
            EXPECT_EQ(readAll(programFolder + payloadFiles[i].fileName), readAll(testfiles::payloadInput(payloadFiles[i].fileName)))
                << payloadFiles[i].fileName;
    }
}

// A failed run into a folder that already holds other files: everything that was there
// is there afterwards, byte for byte; the closing message names the cause.
TEST_F(InstallSafety, AFailedRunIntoAFolderOfOtherFilesLeavesEveryOneByteForByte)
{
    // A payload whose third stream is no zlib stream: the run fails after two files.
    OwnPayload broken;
    broken.add(payloadFiles[0].fileName, "the uninstaller");
    broken.add(payloadFiles[1].fileName, "the application");
    broken.addStream(payloadFiles[2].fileName, "no zlib stream");
    enum Kind { readOnlyFile, folder, plainFile, nothing };
    struct Case {
        const char* name;
        const wchar_t* inTheWay;
        Kind kind;
        bool brokenPayload;
        bool emptyProgramFolder;  // else the user's files are in it
        int messageId;
    } cases[] = {
        {"a read-only file of an installed name cannot be moved aside: it stops the run", L"vantrelDL_de.xml",
         readOnlyFile, false, false, idInstallFailedInTheWay},
        {"a folder of an installed name", L"vantrelDL_fr.xml", folder, false, false, idInstallFailedInTheWay},
        {"a user's file of the setup's temporary name", L"vantrelDL.exe.zip", plainFile, false, false,
         idInstallFailedInTheWay},
        {"a stream that fails after two files were replaced", nullptr, nothing, true, false, 15},
        {"an empty program folder that the user made", nullptr, nothing, true, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        ui.messages.clear();
        ASSERT_TRUE(ForceDirectories(programFolder));
        if (!c.emptyProgramFolder) {
            ASSERT_TRUE(ForceDirectories(programFolder + _D("sub")));
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("notes.txt"), "the user's notes"));
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("sub\\data.bin"), std::string("\0\1\2", 3)));
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL.exe"), "another program of the same name"));
        }
        const UnicodeString path = c.inTheWay ? programFolder + c.inTheWay : UnicodeString();
        if (c.kind == folder) {
            ASSERT_TRUE(ForceDirectories(path + _D("\\inside")));
        }
        if (c.kind == readOnlyFile || c.kind == plainFile) {
            ASSERT_TRUE(fileio::writeAll(path, "in the way"));
        }
        if (c.kind == readOnlyFile) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
        const auto before = snapshotTree(root);

        if (c.brokenPayload) clickInstall(root, broken.files(), broken.count());
        else clickInstall(root, payloadFiles, payloadFileCount);
        if (c.kind == readOnlyFile) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);

        EXPECT_EQ(changedPaths(before, snapshotTree(root)), none);
        EXPECT_TRUE(shellFoldersUntouched());
        if (c.inTheWay) {
            EXPECT_TRUE(memoHas(stringResList[idFileInTheWay] + path));
        }
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, stringResList[28]);
        EXPECT_EQ(ui.messages[1].text, stringResList[c.messageId]);
    }
}

// The size in the installed-programs entry was measured while the old copies still existed:
// it doubled with every repair.
TEST_F(InstallSafety, TheEntrysSizeIsTheInstallationsAfterARepair)
{
    auto estimated = [] {
        DWORD value = 0, size = sizeof value;
        RegGetValueW(HKEY_CURRENT_USER, installedProgramKey, L"EstimatedSize", RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    };
    ASSERT_EQ(installSilently(root, false), TmainDlg::InstallOutcome::completed);
    const DWORD installed = estimated();
    EXPECT_EQ(installed, folderSizeKB(programFolder));
    ASSERT_EQ(installSilently(root, false), TmainDlg::InstallOutcome::completed);
    EXPECT_EQ(estimated(), installed) << "after a repair";
}

// A run of the other scope into an installation's folder would leave that installation's
// links, shared folder and entry behind, pointing at nothing: it is refused. Either sign of
// the owner is enough: its installed-programs entry alone ("unInstall.ini" gone) or the
// description alone (the entry gone).
TEST_F(InstallSafety, AFolderThatAnInstallationOfTheOtherScopeOwnsIsRefused)
{
    enum class Sign { both, entryOnly, descriptionOnly };
    struct Case {
        const char* name;
        bool firstForAllUsers;
        Sign sign;
        int refusalId;
    } cases[] = {
        {"for all users, then for the current user", true, Sign::both, idFolderOwnedByAllUsers},
        {"for the current user, then for all users", false, Sign::both, idFolderOwnedByOneUser},
        {"owned for all users through the entry alone", true, Sign::entryOnly, idFolderOwnedByAllUsers},
        {"owned for the current user through the entry alone", false, Sign::entryOnly, idFolderOwnedByOneUser},
        {"owned for all users through unInstall.ini alone", true, Sign::descriptionOnly, idFolderOwnedByAllUsers},
        {"owned for the current user through unInstall.ini alone", false, Sign::descriptionOnly, idFolderOwnedByOneUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        ASSERT_EQ(installSilently(root, c.firstForAllUsers), TmainDlg::InstallOutcome::completed);
        const EntryScope first = c.firstForAllUsers ? EntryScope::AllUsers : EntryScope::CurrentUser;
        const EntryScope second = c.firstForAllUsers ? EntryScope::CurrentUser : EntryScope::AllUsers;
        if (c.sign == Sign::entryOnly) {
            ASSERT_TRUE(DeleteFileW((programFolder + _D("unInstall.ini")).c_str()));
        }
        if (c.sign == Sign::descriptionOnly) {
            ASSERT_TRUE(removeInstalledProgramEntry(first, programFolder));
            ASSERT_TRUE(readInstallLocation(first).IsEmpty());
        }
        const UnicodeString desktopLink =
            getSystemPath(c.firstForAllUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOP) + _D("vantrelDL.lnk");
        const auto before = snapshotTree(root);
        const auto menuBefore = snapshotTree(getSystemPath(c.firstForAllUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) + company);
        ASSERT_TRUE(FileExists(desktopLink));

        std::vector<UnicodeString> log;
        EXPECT_EQ(installSilently(root, !c.firstForAllUsers, &log), TmainDlg::InstallOutcome::folderRefused);
        EXPECT_EQ(changedPaths(before, snapshotTree(root)), none);
        EXPECT_EQ(changedPaths(menuBefore, snapshotTree(getSystemPath(c.firstForAllUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) + company)), none);
        EXPECT_TRUE(FileExists(desktopLink));
        if (c.sign != Sign::descriptionOnly) {
            EXPECT_TRUE(SameText(readInstallLocation(first), programFolder));
        }
        EXPECT_TRUE(readInstallLocation(second).IsEmpty());
        bool told = false;
        UnicodeString all;
        for (const UnicodeString& line : log) {
            // (the silent log marks an error message with a word of its own before it)
            told = told || line.Pos(stringResList[c.refusalId] + programFolder) > 0;
            all += line + _D("\n");
        }
        EXPECT_TRUE(told) << "the log names the folder and why:\n" << all;
    }
}

// An open file or a full disk is no question of rights: the messages say what happened.
TEST_F(InstallSafety, AFailedRunSaysWhatHappened)
{
    // A file held open by another program.
    newDialog(root);
    ASSERT_TRUE(dlg->unzipFiles());
    const UnicodeString library = programFolder + payloadFiles[payloadFileCount - 1].fileName;
    {
        unique_hfile lock(CreateFileW(library.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        ui.messages.clear();
        clickInstall(root, payloadFiles, payloadFileCount);
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, stringResList[idInstallFailedFileInUse]);

    // A full disk (the run is started directly: the wizard's free-space gate would stop first).
    UnicodeString fixtures = unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "this machine cannot make a small disk";
    OwnPayload own;
    own.add(payloadFiles[0].fileName, std::string(20000, 'u'));
    own.add(payloadFiles[1].fileName, std::string(4 * 1024 * 1024, 'a'));
    const UnicodeString folder = _D("Q:\\full disk\\");
    const UnicodeString program = folder + company + _D("\\vantrelDL\\");
    ui.messages.clear();
    newDialog(folder);
    dlg->payload = own.files();
    dlg->payloadCount = own.count();
    EXPECT_FALSE(dlg->unzipFiles());
    UnicodeString memo;
    for (const UnicodeString& line : memoLines()) memo += line + _D("\n");
    // (the memo shows the failure's text as lines of their own: the ".zip" path, then the cause)
    const UnicodeString tail = stringResList[idDiskFullTail];
    EXPECT_TRUE(memoHas(program + payloadFiles[1].fileName + _D(".zip"))) << memo;
    EXPECT_TRUE(memoHas(tail.SubString(2, tail.Length() - 1))) << memo;
    EXPECT_FALSE(memoHas(UnicodeString(stringResList[20]).SubString(2, stringResList[20].Length() - 1))) << memo;
    EXPECT_EQ(dlg->installFailureId, idInstallFailedDiskFull);
    removeTree(folder);
}

// Uninstalling after an upgrade that was killed half way: the setup's backups and
// temporaries that its record names go too, or the uninstaller names them (exit code 3).
TEST_F(InstallSafety, UninstallingAfterAKilledUpgradeLeavesNoneOfTheSetupsFiles)
{
    struct Case {
        const char* name;
        bool backupHeld;      // another program holds a backup open: it cannot go
        bool emptyJournal;    // killed right after the journal was made: it is empty
        DWORD exitCode;
    } cases[] = {{"everything can go", false, false, 0},
                 {"a backup held open", true, false, 3},
                 {"an empty journal goes and blocks nothing", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        newDialog(root);
        ASSERT_TRUE(dlg->unzipFiles());
        dlg.reset();
        ASSERT_TRUE(fileio::writeAll(programFolder + _D("readme.old"), "the user's own"));
        if (c.emptyJournal) {
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDLSetup.journal"), ""));
        } else {
            // The upgrade: every file moved aside, its new copy written, then killed while
            // the French language file's stream file was being written.
            InstallJournal killed;
            // (every other one as the run does it, through a second name and a ".new"; the
            // others renamed, as on a volume without hard links)
            for (int i = 0; i < payloadFileCount; ++i) {
                const UnicodeString file = programFolder + payloadFiles[i].fileName;
                if (i % 2 == 0) {
                    ASSERT_EQ(killed.keepBackup(file), InstallJournal::Aside::movedAside);
                    const std::string bytes = readAll(file);
                    ASSERT_TRUE(killed.replaceFile(file, [&bytes](const UnicodeString& t) { return fileio::writeAll(t, bytes); }));
                } else {
                    ASSERT_EQ(killed.moveAside(file), InstallJournal::Aside::movedAside);
                    ASSERT_TRUE(CopyFileW(movedAsideName(file).c_str(), file.c_str(), TRUE));
                }
            }
            killed.willCreateTemporary(programFolder + _D("vantrelDL_fr.xml.zip"));
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL_fr.xml.zip"), "x\x9c"));
            // and a new copy written under its temporary name
            ASSERT_TRUE(killed.willCreateTemporary(programFolder + _D("vantrelDL_es.xml.new")));
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL_es.xml.new"), "<?xml"));
        }
        const UnicodeString heldName = movedAsideName(programFolder + _D("vantrelDL_de.xml"));
        unique_hfile held;
        if (c.backupHeld) {
            held.reset(CreateFileW(heldName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held);
        }
        const UnicodeString log = root + _D("uninstall.log");
        std::wstring commandLine = L"\"" + (programFolder + _D("vantrelDLUninst.exe")).str() + L"\" /S \"/LOG=" + log.str() + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        unique_handle process(pi.hProcess), thread(pi.hThread);
        ASSERT_EQ(WaitForSingleObject(process.get(), 120000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process.get(), &code);
        held.reset();
        // The uninstaller's copy removes the uninstaller once it has ended.
        for (int i = 0; i < 200 && FileExists(programFolder + _D("vantrelDLUninst.exe")); ++i) Sleep(50);

        EXPECT_EQ(code, c.exitCode);
        TreeSnapshot expected = {{L"readme.old", "the user's own"}};
        if (c.backupHeld) {
            expected[ExtractFileName(heldName).str()] = readAll(heldName);
            EXPECT_NE(readAll(log).find(heldName.toUtf8()), std::string::npos) << "the log names what stayed";
            expected[L"vantrelDLSetup.journal"] = readAll(programFolder + _D("vantrelDLSetup.journal"));
        }
        // (an empty journal names nothing: a run killed before its first line did nothing)
        if (c.emptyJournal) {
            EXPECT_EQ(readAll(log).find(stringResList[idJournalDamaged].toUtf8()), std::string::npos);
        }
        // The uninstaller's copy may still be at work in the folder (a listing taken while a
        // file goes can miss another): the tree is compared once it has settled, or after 10 s.
        std::vector<std::wstring> changed = changedPaths(expected, snapshotTree(programFolder));
        for (int i = 0; i < 200 && !changed.empty(); ++i) {
            Sleep(50);
            changed = changedPaths(expected, snapshotTree(programFolder));
        }
        EXPECT_EQ(changed, none);
    }
}

// ---- the journal: no kill and no damage is a dead end ----

namespace {
// A line as the journal writes it: its text, the text's CRC-32, CR LF.
std::string journalLine(const std::string& text)
{
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    return text + "|" + crc + "\r\n";
}
const std::string journalHeader = journalLine("vantrelDL setup journal 2");

std::string identityFields(const UnicodeString& path)
{
    FileIdentity id = plainFileIdentity(path);
    return std::to_string(id.volume) + "|" + std::to_string(id.index);
}
std::string stampFields(const UnicodeString& path)
{
    FileStamp stamp;
    plainFileStamp(path, stamp);
    return std::to_string(stamp.size) + "|" + std::to_string(stamp.writeTime);
}
// A backup line for `name` kept as `aside`, with the stamp and identity of `aside` as it is.
std::string backupLine(const UnicodeString& folder, const std::string& name, const std::string& aside)
{
    const UnicodeString path = folder + UnicodeString::fromUtf8(aside);
    return journalLine("backup|" + name + "|" + aside + "|" + stampFields(path) + "|" + identityFields(path));
}

// Moves a file made under another name over `path`: a file of that name that is no longer
// the one there was (another file, not the same one rewritten).
void replaceByAnotherFile(const UnicodeString& path, const std::string& bytes, bool laterTime)
{
    const UnicodeString other = path + _D(".other");
    ASSERT_TRUE(fileio::writeAll(other, bytes));
    if (laterTime) {
        unique_hfile f(CreateFileW(other.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        FILETIME later = {0x12345678, 0x01e00000};
        ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &later));
    }
    ASSERT_TRUE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// What a test's seam throws to end a run where a kill would.
struct Killed {};
}  // namespace

TEST_F(InstallSafety, TornOrUncheckedLastLinesAreLeftOutAndNoPlantedLineNamesAnotherFile)
{
    const std::string backup = journalLine("backup|vantrelDL.exe|vantrelDL.exe.old|10|20|1|2");
    const std::string temporary = journalLine("temporary|vantrelDL.exe.zip|5");
    auto corrupt = [](std::string line) { return line.replace(line.find("vantrelDL"), 9, "vantrelDM"); };
    auto withoutEnd = [](const std::string& line) { return line.substr(0, line.size() - 2); };
    const std::string desktopLink = (getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk")).toUtf8();
    struct Case {
        const char* name;
        std::string bytes;
        JournalRead result;
        size_t backups, temporaries;
        bool committed;
    } cases[] = {
        {"complete lines", journalHeader + backup + temporary + journalLine("committed"), JournalRead::read, 1, 1, true},
        {"a torn last line", journalHeader + backup + temporary.substr(0, 12), JournalRead::read, 1, 0, false},
        {"a last line without its end", journalHeader + backup + withoutEnd(temporary), JournalRead::read, 1, 0, false},
        {"a torn mark of completion", journalHeader + backup + "commit", JournalRead::read, 1, 0, false},
        {"a last line that fails its checksum", journalHeader + backup + corrupt(temporary), JournalRead::read, 1, 0, false},
        {"a line before the last that fails its checksum", journalHeader + corrupt(backup) + temporary, JournalRead::damaged, 0, 0, false},
        {"a line without a checksum", journalHeader + "committed\r\n" + temporary, JournalRead::damaged, 0, 0, false},
        {"only a torn header", journalHeader.substr(0, 10), JournalRead::damaged, 0, 0, false},
        // (a run killed between making its record and writing its first line)
        {"an empty record", "", JournalRead::read, 0, 0, false},
        {"the first version's journal", "vantrelDL setup journal 1\r\nmoved|vantrelDL.exe|vantrelDL.exe.old|1|2\r\n",
         JournalRead::damaged, 0, 0, false},
        // Planted lines that name anything but our backups and temporaries are left out.
        {"a backup that is not <name>.old", journalHeader + journalLine("backup|vantrelDL.exe|notes.txt|1|2|3|4"),
         JournalRead::read, 0, 0, false},
        {"a backup of another program's name", journalHeader + journalLine("backup|vantrelDL.exe|vantrelDL.exe.txt.old|1|2|3|4"),
         JournalRead::read, 0, 0, false},
        {"a backup of a file the setup does not install", journalHeader + journalLine("backup|notes.txt|notes.txt.old|1|2|3|4"),
         JournalRead::read, 0, 0, false},
        {"a backup outside the folder", journalHeader + journalLine("backup|..\\vantrelDL.exe|..\\vantrelDL.exe.old|1|2|3|4"),
         JournalRead::read, 0, 0, false},
        {"a link that is not the product's",
         journalHeader + journalLine("backup|C:\\users\\x.lnk|C:\\users\\x.lnk.old|1|2|3|4"), JournalRead::read, 0, 0, false},
        {"the product's desktop link", journalHeader + journalLine("backup|" + desktopLink + "|" + desktopLink + ".old|1|2|3|4"),
         JournalRead::read, 1, 0, false},
        {"a numbered backup", journalHeader + journalLine("backup|libssl32.dll|libssl32.dll.12.old|1|2|3|4"),
         JournalRead::read, 1, 0, false},
        {"a temporary that is not ours", journalHeader + journalLine("temporary|notes.txt.zip|5") +
         journalLine("temporary|vantrelDL.exe.old|5"), JournalRead::read, 0, 0, false},
        {"our temporaries", journalHeader + journalLine("temporary|vantrelDL.ini.new|5") +
         journalLine("temporary|vantrelDL.exe.2.new|5") + journalLine("temporary|" + desktopLink + ".new|5"),
         JournalRead::read, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fileio::writeAll(root + _D("vantrelDLSetup.journal"), c.bytes));
        SetupJournalRecord record;
        EXPECT_EQ(readSetupJournal(root, record), c.result);
        EXPECT_EQ(record.moved.size(), c.backups);
        EXPECT_EQ(record.temporaries.size(), c.temporaries);
        EXPECT_EQ(record.committed, c.committed);
    }
}

TEST_F(InstallSafety, ADamagedJournalIsKeptAsideSaidAndTheRunGoesOnAsWithoutOne)
{
    const UnicodeString journal = programFolder + _D("vantrelDLSetup.journal");
    std::string random(3000, '\0');
    unsigned seed = 4711;
    for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("vantrelDL setup journal 2\r\ncommitted\r\n")) utf16 += std::string{c, '\0'};
    // (Wine makes no symbolic link that its own calls see as one: a reparse point is left out.)
    enum Kind { file, folder, hardLink };
    struct Case {
        const char* name;
        Kind kind;
        std::string bytes;
        int alreadyKept;  // ".damaged", ".damaged.1", ... of earlier runs
    } cases[] = {
        {"random bytes", file, random, 0},
        {"more than 64 KB", file, journalHeader + std::string(70000, 'x') + "\r\n", 0},
        {"UTF-16", file, utf16, 0},
        {"the first version's journal", file, "vantrelDL setup journal 1\r\nmoved|vantrelDL.exe|vantrelDL.exe.old|1|2\r\n", 2},
        {"a folder of that name", folder, "", 1},
        {"a second name of the user's file", hardLink, journalHeader, 0},
    };
    const UnicodeString usersFile = root + _D("the user's file.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        newDialog(root);
        ASSERT_TRUE(dlg->unzipFiles());
        ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL.exe.old"), "the user's own old copy"));
        ASSERT_TRUE(fileio::writeAll(usersFile, c.bytes));
        for (int i = 0; i < c.alreadyKept; ++i)
            ASSERT_TRUE(fileio::writeAll(journal + _D(".damaged") + (i ? _D(".") + UnicodeString(i) : UnicodeString()), "earlier"));
        switch (c.kind) {
        case file: ASSERT_TRUE(fileio::writeAll(journal, c.bytes)); break;
        case folder: ASSERT_TRUE(ForceDirectories(journal + _D("\\inside"))); break;
        case hardLink: ASSERT_TRUE(CreateHardLinkW(journal.c_str(), usersFile.c_str(), nullptr)); break;
        }
        const UnicodeString kept =
            journal + _D(".damaged") + (c.alreadyKept ? _D(".") + UnicodeString(c.alreadyKept) : UnicodeString());
        auto keptAsItWas = [&] {
            EXPECT_FALSE(FileExists(journal) || DirectoryExists(journal));
            if (c.kind == folder) {
                EXPECT_TRUE(DirectoryExists(kept + _D("\\inside")));
            } else {
                EXPECT_EQ(readAll(kept), c.bytes);
            }
            EXPECT_EQ(readAll(usersFile), c.bytes);
            EXPECT_EQ(readAll(programFolder + _D("vantrelDL.exe.old")), "the user's own old copy");
        };

        // The next run says what it found and installs as a run that finds no journal.
        ui.messages.clear();
        newDialog(root);
        EXPECT_TRUE(dlg->unzipFiles());
        EXPECT_TRUE(memoHas(damagedJournalNotice(kept))) << kept;
        keptAsItWas();
        for (int i = 0; i < payloadFileCount; ++i)
            EXPECT_EQ(readAll(programFolder + payloadFiles[i].fileName), readAll(testfiles::payloadInput(payloadFiles[i].fileName)));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, stringResList[29]);

        // The uninstaller's part: the same damage never blocks the removal.
        const UnicodeString keptBefore = kept;
        ASSERT_TRUE(MoveFileW(kept.c_str(), journal.c_str()));
        UnicodeString keptAs;
        EXPECT_EQ(removeSetupLeftovers(programFolder, keptAs), std::vector<UnicodeString>{});
        EXPECT_EQ(keptAs, keptBefore);
        keptAsItWas();
    }
}

// A run's own record, planted or left by a kill, never makes the setup or the uninstaller
// touch a file that is not provably the one the run made.
TEST_F(InstallSafety, PlantedOrOutdatedJournalLinesNeverTouchTheUsersFiles)
{
    const UnicodeString exe = programFolder + _D("vantrelDL.exe"), zip = programFolder + _D("vantrelDL_gb.xml.zip");
    const UnicodeString journal = programFolder + _D("vantrelDLSetup.journal");
    struct Case {
        const char* name;
        void (*plant)(InstallSafety& t, const UnicodeString& folder);
    } cases[] = {
        {"a backup that the user replaced by a file of the same size and another time",
         [](InstallSafety&, const UnicodeString& folder) {
             InstallJournal killed;
             const UnicodeString program = folder + _D("vantrelDL.exe");
             ASSERT_EQ(killed.keepBackup(program), InstallJournal::Aside::movedAside);
             ASSERT_TRUE(killed.replaceFile(program, [](const UnicodeString& t) { return fileio::writeAll(t, "the new program"); }));
             const std::string old = readAll(program + _D(".old"));
             replaceByAnotherFile(program + _D(".old"), std::string(old.size(), 'u'), true);
         }},
        {"a backup line that names a copy that is not <name>...old",
         [](InstallSafety&, const UnicodeString& folder) {
             ASSERT_TRUE(fileio::writeAll(folder + _D("vantrelDLSetup.journal"),
                                          journalHeader + backupLine(folder, "vantrelDL.exe", "notes.txt")));
         }},
        {"a temporary line for the user's .zip with another file's identity",
         [](InstallSafety&, const UnicodeString& folder) {
             ASSERT_TRUE(fileio::writeAll(folder + _D("vantrelDLSetup.journal"),
                                          journalHeader + journalLine("temporary|vantrelDL_gb.xml.zip|0") +
                                              journalLine("made|vantrelDL_gb.xml.zip|" + identityFields(folder + _D("notes.txt")))));
         }},
        {"a temporary announced but never made, the user's .zip of that name",
         [](InstallSafety&, const UnicodeString& folder) {
             ASSERT_TRUE(fileio::writeAll(folder + _D("vantrelDLSetup.journal"),
                                          journalHeader + journalLine("temporary|vantrelDL_gb.xml.zip|0")));
         }},
        {"the run's temporary, replaced by the user's .zip",
         [](InstallSafety&, const UnicodeString& folder) {
             const UnicodeString archive = folder + _D("vantrelDL_gb.xml.zip");
             ASSERT_TRUE(DeleteFile(archive));
             InstallJournal killed;
             ASSERT_TRUE(killed.willCreateTemporary(archive));
             replaceByAnotherFile(archive, "the user's archive", false);
         }},
    };
    for (const Case& c : cases) {
        for (bool uninstaller : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (uninstaller ? ", the uninstaller" : ", the next run"));
            removeTree(root);
            cleanShellFolders();
            newDialog(root);
            ASSERT_TRUE(dlg->unzipFiles());
            dlg.reset();
            ASSERT_TRUE(fileio::writeAll(programFolder + _D("notes.txt"), "the user's notes"));
            ASSERT_TRUE(fileio::writeAll(zip, "the user's archive"));
            c.plant(*this, programFolder);
            if (HasFatalFailure()) return;
            auto users = snapshotTree(programFolder);
            for (const wchar_t* ours : {L"vantrelDLSetup.journal"}) users.erase(ours);
            const std::string exeBefore = readAll(exe);

            if (uninstaller) {
                UnicodeString kept;
                removeSetupLeftovers(programFolder, kept);
            } else {
                UnicodeString problem;
                EXPECT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
            }
            const auto after = snapshotTree(programFolder);
            for (const auto& file : users) {
                if (file.first == L"vantrelDL.exe") continue;
                ASSERT_EQ(after.count(file.first), 1u) << UnicodeString(file.first.c_str());
                EXPECT_EQ(after.at(file.first), file.second) << UnicodeString(file.first.c_str());
            }
            if (!uninstaller) {
                EXPECT_EQ(readAll(exe), exeBefore) << "nothing was put over the installed program";
            }
        }
    }
}

// A kill while the backups go after a complete run: the record says the run completed, so
// the next run deletes the rest of them and never puts one back over the new files.
TEST_F(InstallSafety, TheJournalIsMarkedCompleteBeforeTheBackupsGo)
{
    ASSERT_TRUE(ForceDirectories(programFolder));
    const std::vector<UnicodeString> files = {programFolder + _D("vantrelDL.exe"), programFolder + _D("vantrelDL_gb.xml"),
                                              programFolder + _D("libeay32.dll")};
    for (const UnicodeString& f : files) ASSERT_TRUE(fileio::writeAll(f, "old " + f.toUtf8()));
    try {
        InstallJournal run;
        for (const UnicodeString& f : files) {
            ASSERT_EQ(run.keepBackup(f), InstallJournal::Aside::movedAside);
            ASSERT_TRUE(run.replaceFile(f, [&f](const UnicodeString& t) { return fileio::writeAll(t, "new " + f.toUtf8()); }));
        }
        int deleted = 0;
        setupStepSeam() = [&deleted](const UnicodeString& step, const UnicodeString&) -> DWORD {
            if (step == _D("delete leftover") && ++deleted == 2) throw Killed();
            return 0;
        };
        run.commit();
        FAIL() << "the commit was not stopped";
    } catch (const Killed&) {
    }
    setupStepSeam() = nullptr;
    UnicodeString problem;
    EXPECT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
    TreeSnapshot expected;
    for (const UnicodeString& f : files) expected[ExtractFileName(f).str()] = "new " + f.toUtf8();
    EXPECT_EQ(changedPaths(expected, snapshotTree(programFolder)), none);
}

// Replacing a file: stopped at every step, its name holds the whole old or the whole new
// file, and what the next run finds puts the old one back (or keeps the new one once the
// run completed), leaving nothing of the run.
TEST_F(InstallSafety, AReplacedFileIsWholeOldOrWholeNewAtEveryStep)
{
    const UnicodeString target = programFolder + _D("vantrelDLUninst.exe");
    const std::string oldBytes(5000, 'o'), newBytes(7000, 'n');
    struct Case {
        const char* name;
        bool hardLinks;  // else the volume has none (FAT): the old file is renamed
    } cases[] = {{"with hard links", true}, {"a volume without hard links", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool gapFree = true;
        int steps = 0;
        for (int killAt = 1;; ++killAt) {
            SCOPED_TRACE(killAt);
            removeTree(root);
            ASSERT_TRUE(ForceDirectories(programFolder));
            ASSERT_TRUE(fileio::writeAll(target, oldBytes));
            int step = 0;
            bool committed = false, headerWritten = false;
            setupStepSeam() = [&](const UnicodeString& name, const UnicodeString& path) -> DWORD {
                if (c.hardLinks) {
                    const std::string now = readAll(target);
                    gapFree = gapFree && (now == oldBytes || now == newBytes);
                }
                if (++step == killAt) throw Killed();
                if (name == _D("record line") && path == _D("committed")) committed = true;
                if (name == _D("record line")) headerWritten = true;
                return !c.hardLinks && name == _D("link backup") ? ERROR_NOT_SUPPORTED : 0;
            };
            bool finished = false;
            try {
                InstallJournal run;
                ASSERT_EQ(run.keepBackup(target), InstallJournal::Aside::movedAside);
                ASSERT_TRUE(run.replaceFile(target, [&](const UnicodeString& t) {
                    // Half of it, a step, the rest: a name that showed the temporary would show half a file.
                    if (!fileio::writeAll(t, newBytes.substr(0, 3000))) return false;
                    setupStep(_D("writing"), t);
                    return fileio::writeAll(t, newBytes);
                }));
                EXPECT_TRUE(run.commit().empty());
                finished = true;
            } catch (const Killed&) {
            }
            setupStepSeam() = nullptr;
            if (c.hardLinks) {
                EXPECT_TRUE(readAll(target) == oldBytes || readAll(target) == newBytes);
            }
            UnicodeString problem;
            EXPECT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
            TreeSnapshot expected = {{L"vantrelDLUninst.exe", committed ? newBytes : oldBytes}};
            // Killed between making the journal and its first line: the empty journal is
            // kept as a damaged one (and nothing else had changed).
            if (!headerWritten && FileExists(programFolder + _D("vantrelDLSetup.journal.damaged")))
                expected[L"vantrelDLSetup.journal.damaged"] = "";
            EXPECT_EQ(changedPaths(expected, snapshotTree(programFolder)), none);
            if (finished) {
                steps = step;
                break;
            }
        }
        EXPECT_TRUE(gapFree) << "the installed name held a part of a file, or nothing";
        EXPECT_GE(steps, 8);
    }
}

// An upgrade through the wizard's run: the uninstaller that the entry names is there,
// whole, at every step.
TEST_F(InstallSafety, TheUninstallerIsNeverMissingDuringAnUpgrade)
{
    newDialog(root);
    ASSERT_TRUE(dlg->unzipFiles());
    const UnicodeString uninstaller = programFolder + _D("vantrelDLUninst.exe");
    const std::string newBytes = readAll(uninstaller), oldBytes = newBytes + "; the old installation";
    ASSERT_TRUE(fileio::writeAll(uninstaller, oldBytes));
    int steps = 0, whole = 0;
    setupStepSeam() = [&](const UnicodeString&, const UnicodeString&) -> DWORD {
        ++steps;
        const std::string now = readAll(uninstaller);
        if (now == oldBytes || now == newBytes) ++whole;
        return 0;
    };
    newDialog(root);
    EXPECT_TRUE(dlg->unzipFiles());
    setupStepSeam() = nullptr;
    EXPECT_GT(steps, 3 * payloadFileCount);
    EXPECT_EQ(whole, steps);
    EXPECT_EQ(readAll(uninstaller), newBytes);
    EXPECT_EQ(leftovers(root), 0);
}

// A full disk wherever it strikes is a full disk, not something in the way: the run says
// so, ends as a full disk (a silent run with exit code 3) and leaves what was there.
TEST_F(InstallSafety, AFullDiskIsReportedAsAFullDiskWhereverItStrikes)
{
    struct Case {
        const char* name;
        const wchar_t* step;
        int nth;
        const wchar_t* named;  // the file the memo names
    } cases[] = {
        {"the journal cannot be made", L"start record", 1, L"vantrelDLUninst.exe"},
        {"the journal's first line", L"record line", 1, L"vantrelDLUninst.exe"},
        // (after the eight backups, the preference file's, the three links' and unInstall.ini's)
        {"the line of the first .zip", L"record line", 16, L"vantrelDLUninst.exe.zip"},
        {"the line of the first .new", L"record line", 17, L"vantrelDLUninst.exe.zip"},
        {"the first .zip cannot be made", L"make temporary", 1, L"vantrelDLUninst.exe.zip"},
        {"the first .new cannot be made", L"make temporary", 2, L"vantrelDLUninst.exe.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(root);
        cleanShellFolders();
        newDialog(root);
        ASSERT_TRUE(dlg->unzipFiles());
        const auto before = snapshotTree(root);
        int seen = 0;
        setupStepSeam() = [&](const UnicodeString& step, const UnicodeString&) -> DWORD {
            return step == c.step && ++seen == c.nth ? ERROR_DISK_FULL : 0;
        };
        ui.messages.clear();
        clickInstall(root, payloadFiles, payloadFileCount);
        setupStepSeam() = nullptr;
        EXPECT_EQ(dlg->installFailureId, idInstallFailedDiskFull);
        EXPECT_EQ(dlg->installOutcome, TmainDlg::InstallOutcome::diskFull);
        UnicodeString memo;
        for (const UnicodeString& line : memoLines()) memo += line + _D("\n");
        // (the failure's text shows as lines of their own: the path, then the cause)
        const UnicodeString tail = stringResList[idDiskFullTail];
        EXPECT_TRUE(memoHas(programFolder + c.named)) << memo;
        EXPECT_TRUE(memoHas(tail.SubString(2, tail.Length() - 1))) << memo;
        EXPECT_FALSE(memoHas(stringResList[idFileInTheWay] + programFolder + c.named)) << memo;
        EXPECT_EQ(changedPaths(before, snapshotTree(root)), none);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, stringResList[idInstallFailedDiskFull]);
    }

    // Silently: exit code 3.
    setupStepSeam() = [](const UnicodeString& step, const UnicodeString&) -> DWORD {
        return step == _D("start record") ? ERROR_HANDLE_DISK_FULL : 0;
    };
    const TmainDlg::InstallOutcome outcome = installSilently(root, false);
    setupStepSeam() = nullptr;
    EXPECT_EQ(outcome, TmainDlg::InstallOutcome::diskFull);
    EXPECT_EQ(exitCodeOf(outcome), 3);
}

// A disk with nothing free: the journal's first line does not fit.
TEST_F(InstallSafety, ADiskWithNoSpaceLeftIsAFullDisk)
{
    UnicodeString fixtures = unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "this machine cannot make a small disk";
    const UnicodeString folder = _D("Q:\\no space\\");
    const UnicodeString program = folder + company + _D("\\vantrelDL\\");
    newDialog(folder);
    {
        // Filled to the last byte.
        unique_hfile filler(CreateFileW(L"Q:\\filler.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(filler);
        std::string block(4096, 'f');
        DWORD written = 0;
        while (WriteFile(filler.get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written == block.size()) {
        }
        while (WriteFile(filler.get(), block.data(), 1, &written, nullptr) && written == 1) {
        }
    }
    dlg->payload = payloadFiles;
    dlg->payloadCount = payloadFileCount;
    EXPECT_FALSE(dlg->unzipFiles());
    DeleteFileW(L"Q:\\filler.bin");
    EXPECT_EQ(dlg->installFailureId, idInstallFailedDiskFull);
    EXPECT_FALSE(memoHas(stringResList[idFileInTheWay] + program + payloadFiles[0].fileName));
    EXPECT_TRUE(snapshotTree(program).empty());
    removeTree(folder);
}

// The product's links outside the program folder: replaced without a gap like the files,
// undone by a rollback and by the next run while they are the very file the run wrote;
// the record takes no other file outside the folder.
TEST_F(InstallSafety, TheProductsLinksAreReplacedAndUndoneLikeItsFiles)
{
    ASSERT_TRUE(ForceDirectories(programFolder));
    const UnicodeString program = programFolder + _D("vantrelDL.exe");
    const UnicodeString desktop = getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk");
    const UnicodeString menu = getSystemPath(CSIDL_PROGRAMS) + company + _D("\\vantrelDL\\");
    const UnicodeString menuLink = menu + _D("uninstall.lnk");
    ASSERT_TRUE(ForceDirectories(menu));
    auto writer = [](const std::string& bytes) {
        return [bytes](const UnicodeString& t) { return fileio::writeAll(t, bytes); };
    };
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed, then the next run" : "a rollback");
        ASSERT_FALSE(FileExists(desktop + _D(".old")));
        ASSERT_TRUE(fileio::writeAll(program, "old program"));
        ASSERT_TRUE(fileio::writeAll(desktop, "old link"));
        DeleteFile(menuLink);
        {
            InstallJournal run;
            ASSERT_EQ(run.keepBackup(program), InstallJournal::Aside::movedAside);  // starts the record here
            ASSERT_EQ(run.keepBackup(desktop), InstallJournal::Aside::movedAside);
            ASSERT_TRUE(run.replaceFile(desktop, writer("new link")));
            ASSERT_TRUE(run.replaceFile(menuLink, writer("new uninstall link")));
            EXPECT_FALSE(run.replaceFile(getSystemPath(CSIDL_DESKTOP) + _D("other.lnk"), writer("x")));
            EXPECT_EQ(run.lastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
            EXPECT_FALSE(FileExists(getSystemPath(CSIDL_DESKTOP) + _D("other.lnk.new")));
            EXPECT_EQ(readAll(desktop), "new link");
            if (!killed) run.rollback();
        }
        if (killed) {
            UnicodeString problem;
            EXPECT_TRUE(recoverInterruptedRun(programFolder, problem)) << problem;
        }
        EXPECT_EQ(readAll(desktop), "old link");
        EXPECT_FALSE(FileExists(desktop + _D(".old")));
        EXPECT_FALSE(FileExists(desktop + _D(".new")));
        EXPECT_FALSE(FileExists(menuLink)) << "the link the run made went";
        EXPECT_EQ(readAll(program), "old program");
        EXPECT_FALSE(FileExists(programFolder + _D("vantrelDLSetup.journal")));
    }
    DeleteFile(desktop);
}

// An upgrade through the wizard's run, stopped at each of its steps as a kill would stop
// it: the uninstaller stays whole at every step, and the next run leaves exactly the new
// installation beside the user's own files.
TEST_F(InstallSafety, AnUpgradeStoppedAtAnyStepIsPutRightByTheNextRun)
{
    OwnPayload older, newer;
    for (int i = 0; i < payloadFileCount; ++i) {
        older.add(payloadFiles[i].fileName, "old " + UnicodeString(payloadFiles[i].fileName).toUtf8());
        newer.add(payloadFiles[i].fileName, std::string(2000 + i, 'n') + UnicodeString(payloadFiles[i].fileName).toUtf8());
    }
    const UnicodeString uninstaller = programFolder + _D("vantrelDLUninst.exe");
    auto install = [this](OwnPayload& payload) {
        newDialog(root);
        dlg->payload = payload.files();
        dlg->payloadCount = payload.count();
        return dlg->unzipFiles();
    };
    auto oldInstallation = [&] {
        removeTree(root);
        cleanShellFolders();
        ASSERT_TRUE(install(older));
        ASSERT_TRUE(fileio::writeAll(programFolder + _D("vantrelDL.exe.old"), "the user's own old copy"));
        ASSERT_TRUE(fileio::writeAll(programFolder + _D("notes.txt"), "the user's notes"));
    };
    oldInstallation();
    const std::string oldUninstaller = readAll(uninstaller);
    int steps = 0;
    setupStepSeam() = [&steps](const UnicodeString&, const UnicodeString&) -> DWORD { return ++steps, 0; };
    ASSERT_TRUE(install(newer));
    setupStepSeam() = nullptr;
    const auto reference = snapshotTree(programFolder);
    const std::string newUninstaller = readAll(uninstaller);
    ASSERT_GT(steps, 5 * payloadFileCount);

    // Every third step: a file takes some eight, so each kind of step is met on some file.
    for (int killAt = 1; killAt <= steps; killAt += 3) {
        SCOPED_TRACE(killAt);
        oldInstallation();
        int step = 0;
        bool whole = true, headerWritten = false;
        setupStepSeam() = [&](const UnicodeString& name, const UnicodeString&) -> DWORD {
            const std::string now = readAll(uninstaller);
            whole = whole && (now == oldUninstaller || now == newUninstaller);
            if (++step == killAt) throw Killed();
            if (name == _D("record line")) headerWritten = true;
            return 0;
        };
        try {
            install(newer);
        } catch (const Killed&) {
        }
        setupStepSeam() = nullptr;
        dlg.reset();
        EXPECT_TRUE(whole) << "the uninstaller was missing or partial";
        ui.messages.clear();
        EXPECT_TRUE(install(newer));
        auto expected = reference;
        // Stopped between making the journal and its first line: the empty journal is kept.
        if (!headerWritten && FileExists(programFolder + _D("vantrelDLSetup.journal.damaged")))
            expected[L"vantrelDLSetup.journal.damaged"] = "";
        EXPECT_EQ(changedPaths(expected, snapshotTree(programFolder)), none);
        if (HasFailure()) break;
    }
}
