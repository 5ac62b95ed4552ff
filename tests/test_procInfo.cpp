// Process ids, parents and image paths from snapshots, and the running-copy check against
// real processes: copies of this program, renamed, act as the running application.
#include <gtest/gtest.h>

#include "winutil/procInfo.h"
#include "language/stringRes.h"
#include "WinHandle.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedModalUI.h"

#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr DWORD notRunning = 0xFFFFFFFC;  // a process id that is never handed out
const std::wstring englishBefore = L"it seems that \r\n";
const std::wstring englishAfter = L"\r\nis running and must be terminated first !";

// ---- helper processes ------------------------------------------------------------------
//
// A copy of this program started with "--procinfo-helper=<role>" plays a role instead of
// running the tests; its output goes to NUL.
//   wait   --parent=<pid>                  runs until that process ends (at most a minute)
//   check  --report=<file>                 runs the running-copy check, writes the outcome
//   orphan --parent=<pid> --report=<file>  starts a "wait" copy, writes its id, ends

std::wstring argumentValue(const std::vector<std::wstring>& args, const std::wstring& name)
{
    const std::wstring prefix = L"--" + name + L"=";
    for (const std::wstring& a : args)
        if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
    return std::wstring();
}

std::vector<std::wstring> commandLineArguments()
{
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!raw) return args;
    for (int i = 0; i < count; ++i) args.push_back(raw[i]);
    LocalFree(raw);
    return args;
}

std::wstring ownImageFile()
{
    std::vector<wchar_t> path(32768);
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

// This program's image file, opened when the program starts. Copies are read from this
// handle: the build may relink the file on disk while the tests run, and the open handle
// still reads the program that is running.
const unique_hfile ownImageAtStart(CreateFileW(ownImageFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, 0, nullptr));

bool copyOwnImage(const std::wstring& target)
{
    if (!ownImageAtStart) return false;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(ownImageAtStart.get(), start, nullptr, FILE_BEGIN)) return false;
    unique_hfile out(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!out) return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0, written = 0;
        if (!ReadFile(ownImageAtStart.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
        if (read == 0) return true;
        if (!WriteFile(out.get(), buffer.data(), read, &written, nullptr) || written != read) return false;
    }
}

void writeTextFile(const std::wstring& path, const std::wstring& text)
{
    const std::wstring part = path + L".part";
    unique_hfile file(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    file.reset();
    // Renamed when complete: the reader never sees half a report.
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool readTextFile(const std::wstring& path, std::wstring& text)
{
    unique_hfile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    std::vector<wchar_t> buffer(GetFileSize(file.get(), nullptr) / sizeof(wchar_t) + 1);
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), &read, nullptr))
        return false;
    text.assign(buffer.data(), read / sizeof(wchar_t));
    return true;
}

// A started process, ended and waited for when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(unique_handle process, DWORD pid) : process_(std::move(process)), pid_(pid) {}
    ChildProcess(ChildProcess&&) = default;
    ChildProcess& operator=(ChildProcess&&) = default;
    ~ChildProcess() { end(); }

    explicit operator bool() const { return static_cast<bool>(process_); }
    DWORD startError = 0;  // GetLastError of a failed start
    DWORD pid() const { return pid_; }
    bool waitForExit(DWORD milliseconds) { return WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0; }
    // Lets the process run on after this object has gone.
    void detach() { process_.reset(); }
    void end()
    {
        if (!process_) return;
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), 10000);
        process_.reset();
    }

private:
    unique_handle process_;
    DWORD pid_ = 0;
};

ChildProcess startProgram(const std::wstring& exe, const std::wstring& arguments)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    unique_hfile nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        ChildProcess failed;
        failed.startError = GetLastError();
        return failed;
    }
    CloseHandle(info.hThread);
    return ChildProcess(unique_handle(info.hProcess), info.dwProcessId);
}

std::wstring waitArguments(DWORD parent) { return L"--procinfo-helper=wait --parent=" + std::to_wstring(parent); }

// Plays a helper role when asked to; runs before any test and ends the process.
class HelperRole : public testing::Environment {
public:
    void SetUp() override
    {
        const std::vector<std::wstring> args = commandLineArguments();
        const std::wstring role = argumentValue(args, L"procinfo-helper");
        if (role.empty()) return;
        const std::wstring parent = argumentValue(args, L"parent");
        const std::wstring report = argumentValue(args, L"report");
        if (role == L"wait") {
            unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, std::wcstoul(parent.c_str(), nullptr, 10)));
            if (process) WaitForSingleObject(process.get(), 60000);
        } else if (role == L"check") {
            createStringResFor(0x0409);
            ScriptedModalUI ui;
            const bool passed = verifyRunningProcesses();
            TProcInfo procInfo;
            std::wstring text = std::wstring(passed ? L"1" : L"0") + L"\n" +
                                procInfo.getExecutablePathFromPID(procInfo.getPID()) + L"\n" +
                                std::to_wstring(ui.messages.size()) + L"\n";
            if (!ui.messages.empty()) text += ui.messages[0].text.c_str();
            writeTextFile(report, text);
        } else if (role == L"orphan") {
            ChildProcess child = startProgram(ownImageFile(), waitArguments(std::wcstoul(parent.c_str(), nullptr, 10)));
            writeTextFile(report, std::to_wstring(child.pid()));
            // The grandchild keeps running after this process has ended.
            child.detach();
        }
        ExitProcess(0);
    }
};

[[maybe_unused]] testing::Environment* const helperRole = testing::AddGlobalTestEnvironment(new HelperRole);

// ---- paths -----------------------------------------------------------------------------

std::wstring longPath(const std::wstring& path)
{
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    return length ? std::wstring(buffer.data(), length) : path;
}

std::wstring lowered(std::wstring text)
{
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// A fresh folder in the temporary folder with a copy of this program under a chosen name;
// both are removed again (the copy must have ended by then).
class ProgramCopy {
public:
    ProgramCopy(const std::wstring& fileName, size_t padToLength = 0) : scratch_(_D("procInfo-test"))
    {
        std::wstring folder = ExcludeTrailingPathDelimiter(scratch_.path()).str();
        if (padToLength) {
            // One more folder level whose name makes the copy's path exactly that long.
            size_t used = folder.size() + 1 + 1 + fileName.size();
            if (padToLength > used) {
                folder += L"\\" + std::wstring(padToLength - used, L'p');
                CreateDirectoryW(folder.c_str(), nullptr);
            }
        }
        path_ = folder + L"\\" + fileName;
        if (!copyOwnImage(path_)) {
            DeleteFileW(path_.c_str());
            path_.clear();
        }
    }
    ~ProgramCopy()
    {
        if (!path_.empty()) {
            // A just-ended process may hold its image a moment longer.
            for (int i = 0; i < 100 && !DeleteFileW(path_.c_str()); ++i) Sleep(20);
        }
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring folder() const { return path_.substr(0, path_.find_last_of(L'\\') + 1); }

private:
    testfiles::ScratchFolder scratch_;  // removed after the copy, with the padding folder
    std::wstring path_;
};

// Waits until the process's image path can be read (a new process has it at once on
// Windows; the wait only guards against a slow start).
std::wstring waitForImagePath(DWORD pid)
{
    TProcInfo procInfo;
    for (int i = 0; i < 200; ++i) {
        std::wstring path = procInfo.getExecutablePathFromPID(pid);
        if (!path.empty()) return path;
        Sleep(25);
    }
    return std::wstring();
}

// Paths of running processes named like the application, other than `except`: copies
// that other test programs may run at the same time.
std::vector<std::wstring> otherRunningCopies(const std::wstring& except)
{
    TProcInfo procInfo;
    std::vector<std::wstring> all, others;
    procInfo.getProcessList(all);
    for (const std::wstring& p : all)
        if (lowered(fileNamePart(p)) == L"vantreldl.exe" && p != except) others.push_back(p);
    return others;
}

}  // namespace

// ---- the decision of the check -----------------------------------------------------------

TEST(FindRunningCopy, DecidesByFileNameAndOwnPath)
{
    const std::wstring own = L"\\Device\\HarddiskVolume1\\setup\\vantrelDLSetup.exe";
    const std::wstring ownNamedLikeApp = L"\\Device\\HarddiskVolume1\\setup\\vantrelDL.exe";
    struct Case {
        const char* what;
        std::vector<std::wstring> paths;
        std::wstring ownPath;
        int expected;
    };
    const Case cases[] = {
        {"no processes", {}, own, -1},
        {"unrelated processes", {L"\\Device\\HarddiskVolume1\\windows\\explorer.exe", own}, own, -1},
        {"the application", {L"\\Device\\HarddiskVolume1\\Program Files\\T\\vantrelDL\\vantrelDL.exe"}, own, 0},
        {"upper case", {L"\\Device\\HarddiskVolume1\\apps\\VANTRELDL.EXE"}, own, 0},
        {"lower case", {L"\\Device\\HarddiskVolume1\\apps\\vantreldl.exe"}, own, 0},
        {"after others", {own, L"\\Device\\HarddiskVolume1\\a.exe", L"\\Device\\HarddiskVolume2\\x\\vantrelDL.exe"}, own, 2},
        {"first of two", {L"\\Device\\HarddiskVolume1\\one\\vantrelDL.exe", L"\\Device\\HarddiskVolume1\\two\\vantrelDL.exe"}, own, 0},
        {"the setup itself named like it", {ownNamedLikeApp}, ownNamedLikeApp, -1},
        {"own copy and another", {ownNamedLikeApp, L"\\Device\\HarddiskVolume1\\other\\vantrelDL.exe"}, ownNamedLikeApp, 1},
        {"own path in other letter case is another path", {L"\\Device\\HarddiskVolume1\\SETUP\\vantrelDL.exe"}, ownNamedLikeApp, 0},
        {"unknown own path", {ownNamedLikeApp}, L"", 0},
        {"slash separator", {L"C:/apps/vantrelDL.exe"}, own, 0},
        {"no folder", {L"vantrelDL.exe"}, own, 0},
        {"longer name", {L"\\Device\\HarddiskVolume1\\apps\\xvantrelDL.exe"}, own, -1},
        {"other extension", {L"\\Device\\HarddiskVolume1\\apps\\vantrelDL.exe.bak"}, own, -1},
        {"no extension", {L"\\Device\\HarddiskVolume1\\apps\\vantrelDL"}, own, -1},
        {"folder named like it", {L"\\Device\\HarddiskVolume1\\vantrelDL.exe\\other.exe"}, own, -1},
        {"the setup's name", {L"\\Device\\HarddiskVolume1\\x\\vantrelDLSetup.exe"}, own, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, findRunningCopy(c.paths, c.ownPath)) << c.what;
}

TEST(FileNamePart, IsWhatFollowsTheLastSeparator)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\\Device\\HarddiskVolume1\\a\\b.exe", L"b.exe"},
        {L"C:/a/b.exe", L"b.exe"},
        {L"C:\\a/b\\c.exe", L"c.exe"},
        {L"b.exe", L"b.exe"},
        {L"C:\\a\\", L""},
        {L"", L""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(name, fileNamePart(path)) << UnicodeString(path);
}

// ---- the check against running processes ------------------------------------------------

// The message names the program as the user knows it, with its drive letter, never in the
// kernel's device form (\Device\HarddiskVolume1\...).
TEST(VerifyRunningProcesses, ReportsARunningCopyWithItsDriveLetterPath)
{
    createStringResFor(0x0409);
    for (const wchar_t* name : {L"vantrelDL.exe", L"VANTRELDL.EXE"}) {
        SCOPED_TRACE(UnicodeString(name));
        ProgramCopy copy(name);
        ASSERT_FALSE(copy.path().empty());
        const std::wstring expectedPath = copy.path();
        ASSERT_EQ(L':', expectedPath.at(1)) << UnicodeString(expectedPath.c_str());
        {
            ChildProcess running = startProgram(copy.path(), waitArguments(GetCurrentProcessId()));
            ASSERT_TRUE(running) << "CreateProcessW error " << running.startError;
            ASSERT_EQ(expectedPath, waitForImagePath(running.pid()));

            ScriptedModalUI ui;
            EXPECT_FALSE(verifyRunningProcesses());
            ASSERT_EQ(1u, ui.messages.size());
            EXPECT_EQ(mtError, ui.messages[0].type);
            EXPECT_TRUE(ui.messages[0].buttons == TMsgDlgButtons{mbOK});
            const std::vector<std::wstring> others = otherRunningCopies(expectedPath);
            const std::wstring text = ui.messages[0].text.c_str();
            if (others.empty()) {
                EXPECT_EQ(englishBefore + expectedPath + englishAfter, text);
            } else {
                // Another test program runs a copy too: the message names one of them.
                bool named = text == englishBefore + expectedPath + englishAfter;
                for (const std::wstring& p : others) named = named || text == englishBefore + p + englishAfter;
                EXPECT_TRUE(named) << UnicodeString(text.c_str());
            }

            TProcInfo procInfo;
            std::wstring lookup = lowered(name);
            if (others.empty()) {
                EXPECT_EQ(running.pid(), procInfo.getPID(lookup));
            }
            EXPECT_EQ(GetCurrentProcessId(), procInfo.getPPID(running.pid()));
        }
        // The copy has ended: nothing to report any more.
        if (otherRunningCopies(L"").empty()) {
            ScriptedModalUI ui;
            EXPECT_TRUE(verifyRunningProcesses());
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// A setup program whose own file is named vantrelDL.exe does not refuse because of itself.
TEST(VerifyRunningProcesses, OwnFileNamedLikeTheApplicationPasses)
{
    ProgramCopy copy(L"vantrelDL.exe");
    ASSERT_FALSE(copy.path().empty());
    const std::wstring report = copy.folder() + L"check.txt";
    std::wstring text;
    {
        ChildProcess checker = startProgram(copy.path(), L"--procinfo-helper=check --report=\"" + report + L"\"");
        ASSERT_TRUE(checker) << "CreateProcessW error " << checker.startError;
        ASSERT_TRUE(checker.waitForExit(30000));
    }
    ASSERT_TRUE(readTextFile(report, text)) << "the check did not report";
    DeleteFileW(report.c_str());

    // passed \n own path \n number of messages \n message
    std::vector<std::wstring> fields;
    for (size_t start = 0, i = 0; i < 3; ++i) {
        size_t end = text.find(L'\n', start);
        ASSERT_NE(std::wstring::npos, end) << UnicodeString(text.c_str());
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
        if (i == 2) fields.push_back(text.substr(start));
    }
    const std::wstring ownPath = copy.path();
    EXPECT_EQ(ownPath, fields[1]) << "the check's own path";
    if (fields[0] == L"1") {
        EXPECT_EQ(L"0", fields[2]);
    } else {
        // Only a copy run by another test program may be reported, never the checker itself.
        EXPECT_EQ(L"1", fields[2]);
        EXPECT_EQ(std::wstring::npos, fields[3].find(ownPath)) << UnicodeString(fields[3].c_str());
    }
}

// ---- TProcInfo ---------------------------------------------------------------------------

TEST(ProcInfo, PidExistsFindsOnlyListedIds)
{
    unique_hfile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    ASSERT_TRUE(snapshot);
    TProcInfo procInfo;
    PROCESSENTRY32W record = {};
    ASSERT_TRUE(procInfo.pidExists(snapshot.get(), GetCurrentProcessId(), &record));
    EXPECT_EQ(GetCurrentProcessId(), record.th32ProcessID);
    EXPECT_EQ(sizeof(PROCESSENTRY32W), record.dwSize);
    EXPECT_EQ(lowered(fileNamePart(ownImageFile())), lowered(record.szExeFile));
    // The same snapshot answers again from its start.
    EXPECT_FALSE(procInfo.pidExists(snapshot.get(), notRunning, &record));
    EXPECT_TRUE(procInfo.pidExists(snapshot.get(), GetCurrentProcessId(), &record));
    EXPECT_FALSE(procInfo.pidExists(INVALID_HANDLE_VALUE, GetCurrentProcessId(), &record));
}

TEST(ProcInfo, GetPidFindsProcessesByFileNameInAnyCase)
{
    TProcInfo procInfo;
    EXPECT_EQ(GetCurrentProcessId(), procInfo.getPID());

    const std::wstring ownName = fileNamePart(ownImageFile());
    std::wstring upper = ownName;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    struct Case {
        std::wstring name;
        DWORD expected;
    };
    std::vector<Case> cases = {
        {ownName, GetCurrentProcessId()},
        {upper, GetCurrentProcessId()},
        {lowered(ownName), GetCurrentProcessId()},
        {L"no-such-program-procinfo.exe", 0},
        {L"\\" + ownName, 0},  // a name, not a path
    };
    for (Case& c : cases) {
        const std::wstring given = c.name;
        EXPECT_EQ(c.expected, procInfo.getPID(c.name)) << UnicodeString(given.c_str());
        EXPECT_EQ(given, c.name) << "the name is left as given";
    }

    // An empty name finds nothing unless a process reports an empty name; under Wine a
    // process that is just being started (by a test program running beside this one) can
    // do so for a moment, so one quiet moment out of a few is enough.
    bool quiet = false;
    for (int attempt = 0; attempt < 20 && !quiet; ++attempt) {
        std::wstring empty;
        quiet = procInfo.getPID(empty) == 0;
        if (!quiet) Sleep(50);
    }
    EXPECT_TRUE(quiet) << "getPID of an empty name";
}

TEST(ProcInfo, GetPpidIsZeroForEndedParentsAndMissingIds)
{
    TProcInfo procInfo;
    EXPECT_EQ(0u, procInfo.getPPID(notRunning));

    // A helper starts a grandchild and ends; the grandchild's parent is then gone.
    ProgramCopy copy(L"orphanHelper.exe");
    ASSERT_FALSE(copy.path().empty());
    const std::wstring report = copy.folder() + L"orphan.txt";
    ChildProcess grandchild;
    {
        ChildProcess parent = startProgram(copy.path(), L"--procinfo-helper=orphan --parent=" +
                                                            std::to_wstring(GetCurrentProcessId()) + L" --report=\"" +
                                                            report + L"\"");
        ASSERT_TRUE(parent) << "CreateProcessW error " << parent.startError;
        ASSERT_TRUE(parent.waitForExit(30000));
        std::wstring text;
        ASSERT_TRUE(readTextFile(report, text));
        DeleteFileW(report.c_str());
        const DWORD pid = std::wcstoul(text.c_str(), nullptr, 10);
        ASSERT_NE(0u, pid);
        grandchild = ChildProcess(unique_handle(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)), pid);
        ASSERT_TRUE(grandchild);
    }
    EXPECT_EQ(copy.path(), waitForImagePath(grandchild.pid())) << "the grandchild still runs";
    EXPECT_EQ(0u, procInfo.getPPID(grandchild.pid()));
}

TEST(ProcInfo, ExecutablePathIsTheDriveLetterPathOrEmpty)
{
    TProcInfo procInfo;
    const std::wstring own = longPath(ownImageFile());
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(L':', own.at(1)) << UnicodeString(own.c_str());
    EXPECT_EQ(own, procInfo.getExecutablePathFromPID(GetCurrentProcessId()));
    EXPECT_EQ(L"", procInfo.getExecutablePathFromPID(notRunning));
}

// Image paths are read whatever their length: the running-copy check once read them into
// 200 characters and missed a copy of the application that ran from a deeper folder.
TEST(ProcInfo, ImagePathsOfAnyLengthAreReadAndChecked)
{
    createStringResFor(0x0409);
    // Around the old limit of 200 characters, and as long as a Win32 path to a program may be.
    for (size_t pathLength : {size_t{199}, size_t{200}, size_t{MAX_PATH - 1}}) {
        SCOPED_TRACE(pathLength);
        ProgramCopy copy(L"vantrelDL.exe", pathLength);
        ASSERT_FALSE(copy.path().empty());
        const std::wstring expected = copy.path();
        ASSERT_EQ(pathLength, expected.size());
        ChildProcess running = startProgram(copy.path(), waitArguments(GetCurrentProcessId()));
        ASSERT_TRUE(running) << "CreateProcessW error " << running.startError;
        EXPECT_EQ(expected, waitForImagePath(running.pid()));
        TProcInfo procInfo;
        std::vector<std::wstring> list;
        ASSERT_TRUE(procInfo.getProcessList(list));
        EXPECT_NE(list.end(), std::find(list.begin(), list.end(), expected));

        ScriptedModalUI ui;
        EXPECT_FALSE(verifyRunningProcesses()) << "the copy runs from a path of " << pathLength << " characters";
        ASSERT_EQ(1u, ui.messages.size());
        bool named = ui.messages[0].text.Pos(UnicodeString(expected.c_str())) != 0;
        for (const std::wstring& other : otherRunningCopies(expected))
            named = named || ui.messages[0].text.Pos(UnicodeString(other.c_str())) != 0;
        EXPECT_TRUE(named) << ui.messages[0].text;
    }
}

TEST(ProcInfo, ProcessListAppendsDriveLetterPaths)
{
    TProcInfo procInfo;
    std::vector<std::wstring> list = {L"first", L"second"};
    ASSERT_TRUE(procInfo.getProcessList(list));
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(L"first", list[0]);
    EXPECT_EQ(L"second", list[1]);
    for (size_t i = 2; i < list.size(); ++i)
        EXPECT_TRUE(list[i].size() > 2 && list[i][1] == L':' && list[i][2] == L'\\') << UnicodeString(list[i].c_str());
    const std::wstring own = procInfo.getExecutablePathFromPID(GetCurrentProcessId());
    EXPECT_NE(list.end(), std::find(list.begin() + 2, list.end(), own));
}
