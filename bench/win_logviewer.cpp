// The log viewer on big logs against reading the file alone, both measured the same way.
//
// For logs of 10 MB and 50 MB (dated lines as the application writes them, one in 20 an
// error line), each measured in a process of its own after one warm-up:
//   the floor: the file read whole into memory (ReadFile, one buffer of the file's size);
//   the viewer: openLogForm until the first text is in the memo, and until the whole log is;
//     the longest time the window thread went without looking at its messages meanwhile;
//   "show errors" and "save as ..." on the same log.
// Peak memory growth: the peak working set over the working set before the work, against
// the file's size. Processor time: the process's, all threads, from its start until the
// whole log is in (a busy machine stretches the clock, much less the processor time).
//
//   win_logviewer FOLDER                       (makes the logs in FOLDER and measures)
//   win_logviewer --child floor|viewer FILE    (one measured run; prints its figures)
#include "language/stringRes.h"
#include "logviewer/showLogDlg.h"
#include "winutil/hostFiles.h"
#include "tests/support/ScriptedModalUI.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The processor time (user and kernel, all threads) the process has used so far.
double processorSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

SIZE_T workingSet(bool peak)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

long long fileSize(const std::wstring& name)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool makeLog(const std::wstring& name, long long bytes)
{
    if (fileSize(name) == bytes) return true;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string text = "\xEF\xBB\xBF";
    for (long long line = 0; static_cast<long long>(text.size()) < bytes; ++line) {
        char entry[160];
        std::snprintf(entry, sizeof entry, "2026-12-%02lld %02lld:%02lld:%02lld  %sdownload %lld of C:\\Users\\me\\Downloads\\file%lld.zip finished\r\n",
                      line % 28 + 1, line / 3600 % 24, line / 60 % 60, line % 60, line % 20 == 0 ? "!ERROR! " : "", line,
                      line);
        text += entry;
    }
    text.resize(static_cast<std::size_t>(bytes));
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

// Handles the messages that are there, one by one, calling `after` after each; the longest
// that one of them took.
template <class After>
double pumpMessages(After&& after)
{
    double longest = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const double start = now();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        longest = std::max(longest, now() - start);
        after();
        if (msg.message == WM_TIMER) break;  // a timer's message comes again whenever the queue is empty
    }
    return longest;
}

int childFloor(const std::wstring& name)
{
    const SIZE_T before = workingSet(false);
    const double start = now();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::vector<char> bytes(static_cast<std::size_t>(fileSize(name)));
    DWORD got = 0;
    const bool ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
    CloseHandle(file);
    const double seconds = now() - start;
    std::printf("%.3f %lld %.3f\n", seconds, static_cast<long long>(workingSet(true) - before), processorSeconds());
    return ok ? 0 : 1;
}

int childViewer(const std::wstring& name)
{
    createStringResFor(0x0409);
    ScriptedModalUI ui;
    const SIZE_T before = workingSet(false);
    const double start = now();
    TshowLogDlg* dialog = openLogForm(UnicodeString(name.c_str()), logDlgOptions::fixedPitchFont);
    double firstText = -1, longestBusy = 0;
    while (dialog->loading()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        // The longest the window thread spent on one message: how long input could wait.
        longestBusy = std::max(longestBusy, pumpMessages([&] {
            if (firstText < 0 && GetWindowTextLengthW(dialog->Memo1->Handle()) > 0) firstText = now() - start;
        }));
    }
    const double whole = now() - start;
    const double processor = processorSeconds();
    if (firstText < 0) firstText = whole;
    const long long peak = static_cast<long long>(workingSet(true) - before);
    const int length = GetWindowTextLengthW(dialog->Memo1->Handle());

    ErrLogFileName = UnicodeString(name.c_str());
    double t = now();
    dialog->btnShowErrors->Click();
    const double showErrors = now() - t;
    const std::wstring copy = name + L".saved";
    ui.saveAnswers = {UnicodeString(copy.c_str())};
    t = now();
    dialog->btnSAveAs->Click();
    const double saveAs = now() - t;
    DeleteFileW(copy.c_str());
    std::printf("%.3f %.3f %.3f %lld %.3f %.3f %d %.3f\n", firstText, whole, longestBusy, peak, showErrors, saveAs, length,
                processor);
    delete dialog;
    return 0;
}

// Runs this program as a child with `arguments`; its one line of figures.
std::string runChild(const std::wstring& arguments)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // A file of its own for every child: a Wine service that the first window program of the
    // prefix starts inherits the child's output handle and may hold its file open for good.
    static int serial = 0;
    const std::wstring output = std::wstring(temp) + L"win_logviewer-child-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(++serial) + L".txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return std::string();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + arguments;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(self, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(out);
        return std::string();
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    CloseHandle(out);
    std::string text;
    FILE* f = _wfopen(output.c_str(), L"rb");
    if (f) {
        char buffer[512];
        size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        text.assign(buffer, n);
        std::fclose(f);
    }
    DeleteFileW(output.c_str());
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wstring(argv[1]) == L"--child") {
        if (std::wstring(argv[2]) == L"floor") return childFloor(argv[3]);
        if (std::wstring(argv[2]) == L"viewer") return childViewer(argv[3]);
        return 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: win_logviewer FOLDER\n");
        return 2;
    }
    const std::wstring folder = std::wstring(argv[1]) + L"\\";
    for (long long megabytes : {10LL, 50LL}) {
        const std::wstring log = folder + L"bench-" + std::to_wstring(megabytes) + L"MB.log";
        const long long bytes = megabytes * 1000 * 1000;
        if (!makeLog(log, bytes)) {
            std::fprintf(stderr, "cannot write %ls\n", log.c_str());
            return 1;
        }
        runChild(L"--child floor \"" + log + L"\"");  // warm-up: the file in the cache
        double floorSeconds = 0, first = 0, whole = 0, busy = 0, showErrors = 0, saveAs = 0, floorProcessor = 0,
               viewerProcessor = 0;
        long long floorPeak = 0, viewerPeak = 0;
        int length = 0;
        if (std::sscanf(runChild(L"--child floor \"" + log + L"\"").c_str(), "%lf %lld %lf", &floorSeconds, &floorPeak,
                        &floorProcessor) != 3 ||
            std::sscanf(runChild(L"--child viewer \"" + log + L"\"").c_str(), "%lf %lf %lf %lld %lf %lf %d %lf", &first,
                        &whole, &busy, &viewerPeak, &showErrors, &saveAs, &length, &viewerProcessor) != 8) {
            std::fprintf(stderr, "a measured run failed\n");
            return 1;
        }
        const double mb = static_cast<double>(bytes) / 1e6;
        std::printf("  %lld MB log: reading it alone %.3f s, peak memory growth %.0f MB (%.2f x the file)\n", megabytes,
                    floorSeconds, floorPeak / 1e6, floorPeak / 1e6 / mb);
        std::printf("    viewer: first text shown after %.2f s, the whole log (%d characters) in the memo after %.2f s "
                    "(goal: at most 3 s); the windows answered at least every %.2f s meanwhile\n",
                    first, length, whole, busy);
        std::printf("    processor time of the whole process until then: viewer %.2f s, reading alone %.2f s\n",
                    viewerProcessor, floorProcessor);
        std::printf("    viewer: peak memory growth %.0f MB = %.2f x the file (goal: at most 4 x)\n", viewerPeak / 1e6,
                    viewerPeak / 1e6 / mb);
        std::printf("    \"show errors\" %.2f s, \"save as ...\" %.2f s\n", showErrors, saveAs);
    }
    return 0;
}
