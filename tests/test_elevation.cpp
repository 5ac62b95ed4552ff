// Elevation query, relaunch through the shell, user name, account lookup and impersonation,
// as far as the platform lets a test reach them.
#include <gtest/gtest.h>

#include "startup/elevation.h"
#include "Forms.h"
#include "SysUtils.h"
#include "WinHandle.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TraceRecorder.h"

#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t relaunchReportVariable[] = L"ELEVATION_TEST_RELAUNCH_REPORT";

// The relaunch test starts this very program through the shell with the default words.
// That copy only writes its arguments and working folder to the file named in the
// environment and ends before any test runs. Plain Win32 only: this runs during static
// initialisation.
[[maybe_unused]] const bool relaunchedCopy = [] {
    wchar_t report[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(relaunchReportVariable, report, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return false;
    bool marked = count > 1 && lstrcmpiW(args[1], L"second") == 0;
    std::wstring text;
    for (int i = 0; i < count; ++i) text += std::wstring(args[i]) + L"\n";
    LocalFree(args);
    if (!marked) return false;
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    text += folder;
    // Written under another name and then renamed: the test never reads half a report.
    std::wstring part = std::wstring(report) + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
        MoveFileExW(part.c_str(), report, MOVEFILE_REPLACE_EXISTING);
    }
    ExitProcess(0);
}();

using testfiles::ScratchFolder;

std::vector<std::wstring> splitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wstring::size_type start = 0;
    for (;;) {
        std::wstring::size_type end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 1;
    }
}

// Reads a UTF-16 file once it exists; false after `seconds` without it.
bool waitForReport(const std::wstring& path, int seconds, std::wstring& text)
{
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        unique_hfile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) continue;
        std::vector<wchar_t> buffer(GetFileSize(file.get(), nullptr) / sizeof(wchar_t));
        DWORD read = 0;
        if (!buffer.empty() && !ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), &read, nullptr))
            continue;
        text.assign(buffer.data(), read / sizeof(wchar_t));
        return true;
    }
    return false;
}

// Answers the shell's error boxes on another thread (they are modal on the calling
// thread) and remembers their titles.
class ErrorBoxAnswerer {
public:
    explicit ErrorBoxAnswerer(DWORD threadId) : threadId_(threadId), worker_([this] { run(); }) {}
    ~ErrorBoxAnswerer()
    {
        stop_ = true;
        worker_.join();
    }
    std::vector<std::wstring> titles()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return titles_;
    }

private:
    void run()
    {
        while (!stop_) {
            EnumThreadWindows(threadId_, &ErrorBoxAnswerer::answer, reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    static BOOL CALLBACK answer(HWND window, LPARAM self) noexcept
    {
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        auto* me = reinterpret_cast<ErrorBoxAnswerer*>(self);
        try {
            std::lock_guard<std::mutex> lock(me->mutex_);
            if (me->answered_.insert(window).second) {
                wchar_t title[200] = {};
                GetWindowTextW(window, title, 200);
                me->titles_.push_back(title);
            }
        } catch (...) {
            // Nothing leaves the callback; the box is still answered.
        }
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }

    DWORD threadId_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::set<HWND> answered_;
    std::vector<std::wstring> titles_;
    std::thread worker_;
};

std::vector<BYTE> tokenUserSid(HANDLE token)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    const BYTE* sid = static_cast<const BYTE*>(user->User.Sid);
    return std::vector<BYTE>(sid, sid + GetLengthSid(user->User.Sid));
}

std::vector<BYTE> processUserSid()
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    return tokenUserSid(token.get());
}

std::wstring currentUserWide()
{
    wchar_t name[256] = {};
    DWORD size = 256;
    return ::GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

}  // namespace

// The answer and the trace lines follow the token's own elevation type. Wine gives a
// full token of an administrator.
TEST(GetProcessElevation, AnswersForThisProcessWithItsTraces)
{
    TOKEN_ELEVATION_TYPE actualType = TokenElevationTypeDefault;
    {
        unique_handle token;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
        DWORD size = 0;
        ASSERT_TRUE(GetTokenInformation(token.get(), TokenElevationType, &actualType, sizeof actualType, &size));
    }

    TraceRecorder trace;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeLimited;
    int isAdmin = -1;
    EXPECT_EQ(1, GetProcessElevation(&type, &isAdmin));
    EXPECT_EQ(actualType, type);

    if (actualType == TokenElevationTypeLimited) {
        // Not reachable under Wine: the flag then comes from the linked token.
        EXPECT_TRUE(isAdmin == 0 || isAdmin == 1);
        ASSERT_GE(trace.lines.size(), 4u);
        EXPECT_EQ(UnicodeString(L"GetProcessElevation():pElevationType == TokenElevationTypeLimited"), trace.lines[2]);
    } else {
        const bool admin = IsUserAnAdmin() != FALSE;
        EXPECT_EQ(admin ? 1 : 0, isAdmin);
        const std::vector<UnicodeString> expected = {
            L"GetProcessElevation():start",
            L"GetProcessElevation():GetTokenInformation() returned true",
            L"GetProcessElevation():pElevationType() != TokenElevationTypeLimited",
            UnicodeString(L"GetProcessElevation():IsUserAnAdmin() is ") + (admin ? L"true" : L"false"),
            L"GetProcessElevation():return true",
        };
        EXPECT_EQ(expected, trace.lines);
    }
}

TEST(GetProcessElevation, WineGivesAFullAdministratorToken)
{
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeLimited;
    int isAdmin = 0;
    ASSERT_EQ(1, GetProcessElevation(&type, &isAdmin));
    EXPECT_EQ(TokenElevationTypeFull, type);
    EXPECT_EQ(1, isAdmin);
}

// A missing program: false, the failure traces, and the shell's error box that the trace
// text speaks of. Wine's box leaves no last error behind; the trace must still tell.
TEST(ShellStart, MissingProgramFailsWithTheNotFoundTraces)
{
    const ScratchFolder scratch(_D("elevation"));
    const std::wstring missing = (scratch / _D("no-such-program.exe")).str();
    struct Case {
        const char* name;
        bool (*start)(UnicodeString, UnicodeString, UnicodeString, UnicodeString, UnicodeString, UnicodeString);
    };
    for (const Case& c : {Case{"runElevated", &runElevated}, Case{"runAsUser", &runAsUser}}) {
        SCOPED_TRACE(c.name);
        TraceRecorder trace;
        bool started = true;
        std::vector<std::wstring> boxes;
        {
            ErrorBoxAnswerer answerer(GetCurrentThreadId());
            started = c.start(UnicodeString(missing.c_str()), L"", L"", L"", L"", L"");
            boxes = answerer.titles();
        }
        EXPECT_FALSE(started);
        const std::vector<UnicodeString> expected = {
            UnicodeString(),
            UnicodeString(L"runElevated():start, exename = ") + missing.c_str(),
            L"runElevated():start, params  = second paramStr version user environ",
            L"runElevated():ShellExecuteEx() return false",
            L"runElevated():The file defined by lpFile was not found and an error message popped up",
        };
        EXPECT_EQ(expected, trace.lines);
        EXPECT_EQ(1u, boxes.size()) << "the shell's error box";
    }
}

TEST(ShellStart, WordsReplaceOnlyTheEmptyDefaults)
{
    const ScratchFolder scratch(_D("elevation"));
    const std::wstring missing = (scratch / _D("no-such-program.exe")).str();
    TraceRecorder trace;
    {
        ErrorBoxAnswerer answerer(GetCurrentThreadId());
        EXPECT_FALSE(runAsUser(UnicodeString(missing.c_str()), L"one", L"", L"three", L"", L"five"));
    }
    ASSERT_GE(trace.lines.size(), 3u);
    EXPECT_EQ(UnicodeString(L"runElevated():start, params  = one paramStr three user five"), trace.lines[2]);
}

// runElevated with six empty strings starts this program through "runas" with the five
// default words in the program's own folder; the copy reports what it got.
TEST(RunElevated, DefaultsStartThisProgramWithTheFiveWordsInItsFolder)
{
    const ScratchFolder scratch(_D("elevation"));
    const std::wstring report = (scratch / _D("relaunch report.txt")).str();
    ASSERT_TRUE(SetEnvironmentVariableW(relaunchReportVariable, report.c_str()));
    TraceRecorder trace;
    const bool started = runElevated(L"", L"", L"", L"", L"", L"");
    SetEnvironmentVariableW(relaunchReportVariable, nullptr);
    ASSERT_TRUE(started);

    const UnicodeString exe = Application->ExeName();
    const std::vector<UnicodeString> expected = {
        UnicodeString(),
        L"runElevated():start, exename = " + exe,
        L"runElevated():start, params  = second paramStr version user environ",
        L"runElevated():return true",
    };
    EXPECT_EQ(expected, trace.lines);

    std::wstring text;
    ASSERT_TRUE(waitForReport(report, 30, text)) << "the relaunched copy did not report";
    DeleteFileW(report.c_str());
    std::vector<std::wstring> lines = splitLines(text);
    ASSERT_EQ(7u, lines.size()) << UnicodeString(text.c_str());
    EXPECT_EQ(0, lstrcmpiW(exe.c_str(), lines[0].c_str())) << UnicodeString(lines[0].c_str());
    EXPECT_EQ((std::vector<std::wstring>{L"second", L"paramStr", L"version", L"user", L"environ"}),
              std::vector<std::wstring>(lines.begin() + 1, lines.begin() + 6));
    UnicodeString folder = IncludeTrailingPathDelimiter(UnicodeString(lines[6].c_str()));
    EXPECT_EQ(0, lstrcmpiW(ExtractFilePath(exe).c_str(), folder.c_str())) << folder;
}

TEST(UserName, IsTheNameOfThisProcessUser)
{
    const std::wstring wide = currentUserWide();  // the system's own overload stays usable
    ASSERT_FALSE(wide.empty());
    const std::string name = GetUserNameW();
    EXPECT_EQ(AnsiString(UnicodeString(wide.c_str())).c_str(), name);
    EXPECT_EQ(std::string::npos, name.find('\0')) << "the terminating zero is not part of the name";
}

TEST(SpcLookupName, GivesTheIdentifierOfAnExistingAccount)
{
    const std::wstring user = currentUserWide();
    ASSERT_FALSE(user.empty());
    unique_hlocal sid(SpcLookupName(nullptr, user.c_str()));
    ASSERT_TRUE(sid);
    ASSERT_TRUE(IsValidSid(sid.get()));

    // Read back: the identifier names the account again, and it is this process's user.
    wchar_t name[256] = {}, domain[256] = {};
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid.get(), name, &nameSize, domain, &domainSize, &use));
    EXPECT_EQ(0, lstrcmpiW(user.c_str(), name));
    std::vector<BYTE> own = processUserSid();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(EqualSid(sid.get(), own.data()));
}

TEST(SpcLookupName, GivesNullForAMissingAccount)
{
    for (const wchar_t* account : {L"noSuchAccount-elevation-test", L"Administrator-that-is-not"}) {
        SetLastError(0);
        EXPECT_EQ(nullptr, SpcLookupName(nullptr, account)) << UnicodeString(account);
        EXPECT_EQ(static_cast<DWORD>(ERROR_NONE_MAPPED), GetLastError()) << UnicodeString(account);
    }
}

// The shell's token is restricted by disabling the "Administrator" account; a system
// without that account (Wine has none) must not get a null identifier handed to
// CreateRestrictedToken. The run happens on its own thread so that an impersonation
// never reaches the other tests.
TEST(ImpersonateUser, ReturnsTrueAndImpersonatesOnlyTheShellUser)
{
    const bool hasAdministrator = unique_hlocal(SpcLookupName(nullptr, L"Administrator")).get() != nullptr;
    std::vector<BYTE> own = processUserSid();
    bool result = false;
    bool impersonating = false;
    std::vector<BYTE> threadUser;
    std::thread worker([&] {
        result = ImpersonateUser();
        unique_handle token;
        impersonating = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.put()) != FALSE;
        if (impersonating) threadUser = tokenUserSid(token.get());
        RevertToSelf();
    });
    worker.join();

    EXPECT_TRUE(result);
    if (!hasAdministrator) {
        EXPECT_FALSE(impersonating) << "without an Administrator account no shell token is taken";
    } else if (impersonating) {
        // The shell of this desktop runs as this user here.
        EXPECT_EQ(own, threadUser);
    }
}
