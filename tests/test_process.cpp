// Child process launch: what the child is started with, waiting, pipes and error traces.
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include "winutil/process.h"
#include "SysUtils.h"
#include "WinHandle.h"
#include "tests/support/TraceRecorder.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace mCreateProcess;

namespace {

// ---- The child side ---------------------------------------------------------------------
// Started with VT_PROBE_REPORT set, this test program is the child of the tests below: it
// writes what it was started with into that file and ends before any test runs.

std::wstring environmentText(const wchar_t* name)
{
    // On success the call returns the length without the terminator; with a buffer that is too
    // small it returns the size needed, which is 2048 or more here. So an unset, an empty and an
    // overlong variable all come back as empty text.
    wchar_t buffer[2048];
    DWORD n = GetEnvironmentVariableW(name, buffer, 2048);
    return n > 0 && n < 2048 ? std::wstring(buffer, n) : std::wstring();
}

// Reads until the source ends. A file ends with a read of zero bytes, a pipe with a failing read
// once the last write handle is closed, so a caller reading from a pipe must first close its own
// copy of the write end.
std::string readAll(HANDLE h)
{
    std::string data;
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(h, chunk, sizeof(chunk), &got, nullptr) && got > 0) data.append(chunk, got);
    return data;
}

void writeText(HANDLE h, const std::string& text)
{
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Returns only when no report path is set; otherwise the process ends inside this function. The
// report is written last, after the wait, the delay and the echo, so its presence tells the parent
// that the other steps are over.
void runAsChildWhenAsked()
{
    std::wstring report = environmentText(L"VT_PROBE_REPORT");
    if (report.empty()) return;

    std::wstring eventName = environmentText(L"VT_PROBE_EVENT");
    if (!eventName.empty()) {
        // The parent must create the event before the launch: if it cannot be opened, the child
        // goes on at once. The 20 seconds keep a child from staying forever when nobody sets the
        // event.
        unique_handle go(OpenEventW(SYNCHRONIZE, FALSE, eventName.c_str()));
        if (go) WaitForSingleObject(go.get(), 20000);
    }
    // An unset variable gives empty text, which _wtoi turns into 0, so there is no delay by
    // default.
    int delay = _wtoi(environmentText(L"VT_PROBE_DELAY").c_str());
    if (delay > 0) Sleep(static_cast<DWORD>(delay));
    // Blocks until every write handle of the input pipe is closed. When output and error lead to
    // the same pipe, the order of these two writes fixes the text, so input "ping" gives
    // "echo:ping+err".
    if (!environmentText(L"VT_PROBE_ECHO").empty()) {
        std::string input = readAll(GetStdHandle(STD_INPUT_HANDLE));
        writeText(GetStdHandle(STD_OUTPUT_HANDLE), "echo:" + input);
        writeText(GetStdHandle(STD_ERROR_HANDLE), "+err");
    }

    // Gives back the startup data the creator of this process filled in, so dwFlags and
    // wShowWindow in the report are what createProcess passed.
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    GetStartupInfoW(&si);
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    // One "name=value" line per item, in UTF-16, which readReport takes apart again. The numbers
    // are decimal, so a lone STARTF_USESHOWWINDOW appears as "flags=1".
    std::wstring text = std::wstring(L"cmdline=") + GetCommandLineW() + L"\ncwd=" + cwd + L"\nmodule=" + module +
                        L"\nflags=" + std::to_wstring(si.dwFlags) + L"\nshow=" + std::to_wstring(si.wShowWindow) +
                        L"\n";

    // Written aside and renamed, so that the parent never reads half a report.
    std::wstring part = report + L".part";
    {
        // The inner block closes the file before the rename. It is opened without sharing, so
        // while the handle is open the move would fail and the report would never appear.
        unique_hfile file(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    }
    MoveFileExW(part.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING);
    // Ends the child with code 0 during static initialization, so main and the test runner are
    // never reached.
    ExitProcess(0);
}

// The comma expression runs the check while this file's globals are initialized, before main. The
// function needs nothing but locals and system calls, so it does not depend on globals of other
// files being ready.
const bool childModeChecked = (runAsChildWhenAsked(), true);

// ---- The parent side --------------------------------------------------------------------

using Report = std::map<std::wstring, std::wstring>;

// The running test executable, which the fixture copies to serve as the child program.
std::wstring thisProgram()
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    return module;
}

// Reads the child's report, waiting up to `timeoutMs` for it to appear.
bool readReport(const std::wstring& path, Report& report, DWORD timeoutMs)
{
    // The unsigned difference of two tick counts stays right even when the counter wraps to zero
    // between them.
    DWORD start = GetTickCount();
    for (;;) {
        // The open fails until the child has renamed its file into place, so a successful open
        // means the report is complete.
        unique_hfile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (file) {
            std::string bytes = readAll(file.get());
            std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
            size_t pos = 0;
            while (pos < text.size()) {
                // For "a=1\nb=2" the first break is at 3, giving "a=1" and a next start of 4. The
                // second search finds nothing, substr cuts the huge count down to the rest, "b=2",
                // and pos moves to the end of the text.
                size_t end = text.find(L'\n', pos);
                std::wstring line = text.substr(pos, end - pos);
                // Splits at the first "=" only, so a command line that contains further equals
                // signs stays whole.
                size_t eq = line.find(L'=');
                if (eq != std::wstring::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
                pos = end == std::wstring::npos ? text.size() : end + 1;
            }
            return true;
        }
        // Checked after the attempt to open, so a timeout of 0 still gives one try.
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
}

// Compares without regard to case, because Windows may report a path with different capitals than
// the ones used to build it. The -1 lengths mean that both texts end at their terminator.
bool sameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Sets the child's instructions in this process's environment, which createProcess passes
// on; takes them away again at the end of the scope.
class ProbeEnvironment {
public:
    explicit ProbeEnvironment(const std::wstring& reportPath) { set(L"VT_PROBE_REPORT", reportPath); }
    ~ProbeEnvironment()
    {
        // A null value removes the variable. A leftover VT_PROBE_ECHO, for example, would make the
        // next child wait for input that never comes. Children already started keep their own copy
        // of the environment.
        for (const auto& name : names_) SetEnvironmentVariableW(name.c_str(), nullptr);
    }
    void set(const std::wstring& name, const std::wstring& value)
    {
        SetEnvironmentVariableW(name.c_str(), value.c_str());
        // Remembered for removal. A name set twice is listed twice, and the second removal simply
        // finds nothing.
        names_.push_back(name);
    }

private:
    std::vector<std::wstring> names_;
};

// The scratch folder and the program copies are shared by the whole suite, because copying the
// executable for each test would be slow. Only the report path is new for each test.
class ChildLaunch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order matters: base_ comes from the scratch folder, probe() is built from base_, and
        // CopyFileW does not create the "my app" folder itself.
        scratch_ = std::make_unique<testfiles::ScratchFolder>(_D("vtproc"));
        base_ = ExcludeTrailingPathDelimiter(scratch_->path()).str();
        CreateDirectoryW((base_ + L"\\my app").c_str(), nullptr);
        // The probe lives in a folder with a blank; "my.exe" beside that folder is where a
        // command line split at the blank would find a program.
        CopyFileW(thisProgram().c_str(), probe().c_str(), FALSE);
        // This decoy is also a working probe. If a launch split the path at the blank, it would
        // still write a report, but with "my.exe" as its module, and the path comparison would
        // fail.
        CopyFileW(thisProgram().c_str(), (base_ + L"\\my.exe").c_str(), FALSE);
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so a failed copy is not
        // mistaken for a launch error.
        ASSERT_TRUE(FileExists(UnicodeString(probe()))) << "probe copy";
        // The number gives each test its own file, such as report-1.txt and then report-2.txt, so
        // a report left by one test cannot satisfy another.
        report_ = base_ + L"\\report-" + std::to_wstring(++counter_) + L".txt";
    }

    static std::wstring probe() { return base_ + L"\\my app\\probe.exe"; }

    // Starts the probe and reads its report.
    Report runProbe(const std::wstring& cmdLine, const std::wstring& dir, crProcShowWin mode)
    {
        // Must exist before the launch, since the child takes its copy of the environment at that
        // moment.
        ProbeEnvironment env(report_);
        // Expectations are used instead of assertions because an assertion cannot leave a function
        // that returns a value. After a failed launch the result is an empty map, and the caller's
        // comparisons fail as well.
        EXPECT_EQ(createProcess(probe().c_str(), cmdLine.c_str(), dir.c_str(), mode, true, nullptr, nullptr), 0);
        Report report;
        EXPECT_TRUE(readReport(report_, report, 10000)) << "the child wrote no report";
        return report;
    }

    static std::unique_ptr<testfiles::ScratchFolder> scratch_;
    static std::wstring base_;  // the scratch folder without its trailing "\"
    static int counter_;
    std::wstring report_;
};
std::unique_ptr<testfiles::ScratchFolder> ChildLaunch::scratch_;
std::wstring ChildLaunch::base_;
int ChildLaunch::counter_ = 0;

}  // namespace

TEST_F(ChildLaunch, RunsTheNamedProgramAndNotAProgramAtABlankInItsPath)
{
    Report report = runProbe(L"", L"", crProcShow);
    // Indexing a missing entry gives empty text, so an incomplete report fails the comparison and
    // does not crash the test.
    EXPECT_TRUE(sameText(report[L"module"], probe())) << UnicodeString(report[L"module"]);
}

TEST_F(ChildLaunch, PassesTheCommandLineExactlyAsGiven)
{
    // An empty command line is handed over empty too, but then the system picks what the
    // child sees (Wine gives it the program's path), so it is not in this table.
    const std::wstring cases[] = {
        L"probe.exe first \"second arg\"",
        L"\"" + probe() + L"\" /x",
        L"no program name in front",
        L" leading blank and trailing tab\t",
    };
    for (const std::wstring& cmdLine : cases) {
        Report report = runProbe(cmdLine, L"", crProcHide);
        EXPECT_EQ(UnicodeString(report[L"cmdline"]), UnicodeString(cmdLine));
        // Both rounds use the same path. Without the deletion, a child that wrote nothing would be
        // judged by the report of the round before.
        DeleteFileW(report_.c_str());
    }
}

TEST_F(ChildLaunch, WorkingFolderIsTheGivenOneOrTheProgramsOwn)
{
    // An empty folder argument means the folder of the program, not the current folder of the
    // test.
    Report own = runProbe(L"", L"", crProcHide);
    EXPECT_TRUE(sameText(own[L"cwd"], base_ + L"\\my app")) << UnicodeString(own[L"cwd"]);
    DeleteFileW(report_.c_str());

    Report given = runProbe(L"", base_, crProcHide);
    EXPECT_TRUE(sameText(given[L"cwd"], base_)) << UnicodeString(given[L"cwd"]);
}

TEST_F(ChildLaunch, ProgramAtADriveRootStartsInTheRootItself)
{
    // "C:" without its backslash would be the drive's current folder instead.
    std::wstring atRoot = L"C:\\vtprobe-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    ASSERT_TRUE(CopyFileW(thisProgram().c_str(), atRoot.c_str(), FALSE));
    // Runs on every way out, failed assertions included. The launch below waits for the child, so
    // the copy is no longer in use when it is deleted.
    scope_exit removeCopy([&] { DeleteFileW(atRoot.c_str()); });
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // Moves the current folder away from the root; otherwise a bare "C:" could lead to the root by
    // chance and the test would prove nothing.
    SetCurrentDirectoryW(base_.c_str());
    scope_exit restore([&] { SetCurrentDirectoryW(previous); });

    ProbeEnvironment env(report_);
    ASSERT_EQ(createProcess(atRoot.c_str(), L"", L"", crProcHide, true, nullptr, nullptr), 0);
    Report report;
    ASSERT_TRUE(readReport(report_, report, 10000));
    EXPECT_TRUE(sameText(report[L"cwd"], L"C:\\")) << UnicodeString(report[L"cwd"]);
}

TEST_F(ChildLaunch, WindowModeShowsOnlyForCrProcShow)
{
    // The cast values check that a mode other than crProcShow counts as hidden. The child should
    // report show 5 for SW_SHOW and 0 for SW_HIDE.
    struct Case {
        crProcShowWin mode;
        int show;
    } cases[] = {
        {crProcShow, SW_SHOW},
        {crProcHide, SW_HIDE},
        {static_cast<crProcShowWin>(7), SW_HIDE},
        {static_cast<crProcShowWin>(-1), SW_HIDE},
    };
    for (const Case& c : cases) {
        Report report = runProbe(L"", L"", c.mode);
        // Without handles to pass the standard-handle flag stays off.
        EXPECT_EQ(report[L"flags"], std::to_wstring(STARTF_USESHOWWINDOW)) << c.mode;
        EXPECT_EQ(report[L"show"], std::to_wstring(c.show)) << c.mode;
        DeleteFileW(report_.c_str());
    }
}

TEST_F(ChildLaunch, WaitReturnsOnlyAfterTheChildHasEnded)
{
    ProbeEnvironment env(report_);
    // Holds the report back for 300 ms, so a call that returned early would find no file in the
    // single try below.
    env.set(L"VT_PROBE_DELAY", L"300");
    ASSERT_EQ(createProcess(probe().c_str(), L"", L"", crProcHide, true, nullptr, nullptr), 0);
    Report report;
    EXPECT_TRUE(readReport(report_, report, 0)) << "the report is there as soon as the call returns";
}

TEST_F(ChildLaunch, WithoutWaitReturnsWhileTheChildStillRuns)
{
    std::wstring eventName = L"vtproc-go-" + std::to_wstring(GetCurrentProcessId());
    // Created unset and before the launch, so the child finds it and blocks. It is a manual-reset
    // event and stays set once signalled, even if the child has not begun to wait by then.
    unique_handle go(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    ASSERT_TRUE(go);
    ProbeEnvironment env(report_);
    env.set(L"VT_PROBE_EVENT", eventName);
    ASSERT_EQ(createProcess(probe().c_str(), L"", L"", crProcHide, false, nullptr, nullptr), 0);
    Report report;
    // Spends the whole 200 ms on a report that must not come. Only then is the child released, and
    // the second read shows that it was alive and waiting.
    EXPECT_FALSE(readReport(report_, report, 200)) << "the child is still waiting for the event";
    SetEvent(go.get());
    EXPECT_TRUE(readReport(report_, report, 10000));
}

TEST_F(ChildLaunch, TracesTheProgramTheCommandLineAndSuccess)
{
    // Has to exist before the call to catch its lines. The whole list is compared, so an extra
    // line or another order fails too.
    TraceRecorder trace;
    ProbeEnvironment env(report_);
    ASSERT_EQ(createProcess(probe().c_str(), L"probe.exe -a", L"", crProcHide, true, nullptr, nullptr), 0);
    const std::vector<UnicodeString> expected = {
        _D("createProcess():exec : ") + UnicodeString(probe()),
        _D("createProcess():cmdLine : probe.exe -a"),
        _D("createProcess():succeeded"),
    };
    EXPECT_EQ(trace.lines, expected);
}

namespace {
UnicodeString systemText(DWORD code)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system creates the buffer and stores its address through the
    // pointer argument, hence the cast. IGNORE_INSERTS leaves placeholders such as %1 as they are.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                             nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Frees the system's buffer on return, after the result has been copied from it. When there is
    // no text for the code, the pointer is still null.
    unique_hlocal owner(text);
    return n ? UnicodeString(text, static_cast<int>(n)) : UnicodeString();
}
}  // namespace

TEST_F(ChildLaunch, MissingProgramGivesMinusOneAndTheErrorLineForCodeTwo)
{
    TraceRecorder trace;
    std::wstring missing = base_ + L"\\no such program.exe";
    EXPECT_EQ(createProcess(missing.c_str(), L"", L"", crProcShow, false, nullptr, nullptr), -1);
    // The failure line takes the place of the success line; the program and command lines are
    // traced before the attempt either way.
    ASSERT_EQ(trace.lines.size(), 3u);
    EXPECT_EQ(trace.lines[0], _D("createProcess():exec : ") + UnicodeString(missing));
    EXPECT_EQ(trace.lines[2], _D("error (2) : error:CreateProcess failed with error : ") + systemText(2));
    // Makes sure the comparison above covered a real message and not two empty endings.
    EXPECT_FALSE(systemText(2).IsEmpty());
}

TEST_F(ChildLaunch, EmptyProgramNameNeverLetsTheCommandLineChooseTheProgram)
{
    TraceRecorder trace;
    ProbeEnvironment env(report_);
    // The command line names a working program, so a launch that passed a null program name to the
    // system would start it. The expected result is a failure with code 87,
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(createProcess(L"", (L"\"" + probe() + L"\"").c_str(), L"", crProcHide, true, nullptr, nullptr), -1);
    Report report;
    EXPECT_FALSE(readReport(report_, report, 300)) << "no child ran";
    ASSERT_EQ(trace.lines.size(), 3u);
    // Pos counts from 1, so 1 means that the line starts with this text.
    EXPECT_EQ(trace.lines[2].Pos(_D("error (87) : error:CreateProcess failed with error : ")), 1);
}

TEST_F(ChildLaunch, OutputHandleReceivesStandardOutputOfASystemProgram)
{
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    ASSERT_TRUE(createPipes(&outRead, &outWrite, &inRead, &inWrite));
    // Ownership passes to these wrappers at once, so a failed assertion below still closes all
    // four ends. The raw variables keep their values and can still be passed by address.
    unique_handle parentOut(outRead), childOut(outWrite), childIn(inRead), parentIn(inWrite);

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    // Waiting before reading works only because the seven bytes of "hello\r\n" fit into the pipe's
    // buffer. A child with more output would block on its write while the parent waits for it to
    // end.
    ASSERT_EQ(createProcess(cmd.c_str(), L"cmd.exe /c echo hello", L"", crProcHide, true, &outWrite, nullptr), 0);
    childOut.reset();  // our copy of the write end; the child's went with it
    EXPECT_EQ(readAll(parentOut.get()), "hello\r\n");
}

TEST_F(ChildLaunch, PipesCarryStandardInputOutputAndErrorOfTheChild)
{
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    ASSERT_TRUE(createPipes(&outRead, &outWrite, &inRead, &inWrite));
    unique_handle parentOut(outRead), childOut(outWrite), childIn(inRead), parentIn(inWrite);

    ProbeEnvironment env(report_);
    env.set(L"VT_PROBE_ECHO", L"1");
    // Must not wait: the child reads its input to the end before it answers, and that input is
    // sent only afterwards.
    ASSERT_EQ(createProcess(probe().c_str(), L"", L"", crProcHide, false, &outWrite, &inRead), 0);
    childOut.reset();
    childIn.reset();
    writeText(parentIn.get(), "ping");
    // Closing the last write end is what ends the child's reading. It works because this end is
    // not inherited; a copy inside the child would keep the pipe open.
    parentIn.reset();
    EXPECT_EQ(readAll(parentOut.get()), "echo:ping+err");

    Report report;
    ASSERT_TRUE(readReport(report_, report, 10000));
    // The two flags are 1 and 256, so the report should read "257".
    EXPECT_EQ(report[L"flags"], std::to_wstring(STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES));
}

TEST_F(ChildLaunch, NullHandleBehindTheOutputPointerRedirectsNothing)
{
    HANDLE none = nullptr;
    ProbeEnvironment env(report_);
    // The pointers are valid but lead to null handles, which must count the same as passing no
    // pointers: the flag for standard handles stays off.
    ASSERT_EQ(createProcess(probe().c_str(), L"", L"", crProcHide, true, &none, &none), 0);
    Report report;
    ASSERT_TRUE(readReport(report_, report, 10000));
    EXPECT_EQ(report[L"flags"], std::to_wstring(STARTF_USESHOWWINDOW));
}

TEST(CreatePipes, AnyNullPointerGivesFalseAndTouchesNothing)
{
    for (int missing = 0; missing < 4; ++missing) {
        // Distinct values that are never used as handles. A pipe end stored before all pointers
        // were checked would replace one of them.
        void* marks[4] = {reinterpret_cast<void*>(0x11), reinterpret_cast<void*>(0x22), reinterpret_cast<void*>(0x33),
                          reinterpret_cast<void*>(0x44)};
        void** slots[4] = {&marks[0], &marks[1], &marks[2], &marks[3]};
        slots[missing] = nullptr;
        EXPECT_FALSE(createPipes(slots[0], slots[1], slots[2], slots[3])) << missing;
        // The expected value follows the index: for i = 2 it is 0x11 * 3 = 0x33. The slot passed
        // as null keeps its mark as well.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(marks[i], reinterpret_cast<void*>(static_cast<intptr_t>(0x11 * (i + 1)))) << missing << i;
    }
}

TEST(CreatePipes, ChildEndsInheritParentEndsNotAndDataFlows)
{
    TraceRecorder trace;
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    ASSERT_TRUE(createPipes(&outRead, &outWrite, &inRead, &inWrite));
    unique_handle a(outRead), b(outWrite), c(inRead), d(inWrite);
    EXPECT_TRUE(trace.lines.empty());

    struct Case {
        const char* name;
        HANDLE handle;
        DWORD inherit;
    } cases[] = {
        {"output read end", outRead, 0},
        {"output write end", outWrite, HANDLE_FLAG_INHERIT},
        {"input read end", inRead, HANDLE_FLAG_INHERIT},
        {"input write end", inWrite, 0},
    };
    for (const Case& k : cases) {
        // Starts with bits set, so a call that left the variable untouched would show up on the
        // ends expected to have no inherit flag.
        DWORD flags = 0xFFFF;
        ASSERT_TRUE(GetHandleInformation(k.handle, &flags)) << k.name;
        EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, k.inherit) << k.name;
    }

    // Both texts are written before anything is read, in one thread. That works because such short
    // texts fit into the pipe buffers.
    writeText(outWrite, "out");
    writeText(inWrite, "in");
    char buffer[8] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(outRead, buffer, sizeof(buffer), &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "out");
    ASSERT_TRUE(ReadFile(inRead, buffer, sizeof(buffer), &got, nullptr));
    // The length has to come from got: after the second read the buffer holds "int", with the "t"
    // left over from "out".
    EXPECT_EQ(std::string(buffer, got), "in");
}

TEST(ShowOSErrorMsg, TracesTheLastErrorWithTheSystemsText)
{
    struct Case {
        DWORD code;
        const wchar_t* action;
        const wchar_t* codeText;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, L"error:CreateProcess", L"2"},
        {ERROR_ACCESS_DENIED, L"open", L"5"},
        {ERROR_DIRECTORY, L"", L"267"},
        // Codes above 2^31 are written unsigned; the system has no text for this one.
        {0xE0001234u, L"custom", L"3758101044"},
    };
    for (const Case& c : cases) {
        TraceRecorder trace;
        // Set directly before the call, after the recorder is built, because other system calls in
        // between could replace the last error.
        SetLastError(c.code);
        showOSErrorMsg(c.action);
        ASSERT_EQ(trace.lines.size(), 1u) << c.code;
        EXPECT_EQ(trace.lines[0], _D("error (") + UnicodeString(c.codeText) + _D(") : ") + UnicodeString(c.action) +
                                      _D(" failed with error : ") + systemText(c.code))
            << c.code;
    }
    // Confirms what the table relies on: the line for the custom code ends right after "error : ",
    // while the system codes do carry a text.
    EXPECT_TRUE(systemText(0xE0001234u).IsEmpty());
    EXPECT_FALSE(systemText(ERROR_ACCESS_DENIED).IsEmpty());
}
