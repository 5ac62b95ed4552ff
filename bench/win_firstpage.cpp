// Time from starting an installer until its first page is on the screen: a visible top-level
// window of the given class with a non-empty size, whichever process shows it (the setup
// shows its page in the instance it relaunches). That process and the started one are then
// ended. Prints "firstpage: SECONDS" (the median of the runs, after a warm-up).
//
//   win_firstpage RUNS WINDOWCLASS PROGRAM [ARGUMENT...]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

struct Search {
    const wchar_t* windowClass;
    DWORD owner;  // the process that shows the page, once found
};

BOOL CALLBACK pageWindow(HWND window, LPARAM data)
{
    Search& search = *reinterpret_cast<Search*>(data);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    RECT r;
    if (std::wcscmp(name, search.windowClass) == 0 && IsWindowVisible(window) && GetWindowRect(window, &r) &&
        r.right > r.left && r.bottom > r.top) {
        GetWindowThreadProcessId(window, &search.owner);
        return FALSE;
    }
    return TRUE;
}

// Seconds until the page shows, or -1 when the program ends or 30 s pass first.
double oneRun(const wchar_t* windowClass, std::wstring commandLine)
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const double start = now();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    double seconds = -1;
    while (now() - start < 30) {
        Search search = {windowClass, 0};
        EnumWindows(pageWindow, reinterpret_cast<LPARAM>(&search));
        if (search.owner != 0) {
            seconds = now() - start;
            if (search.owner != pi.dwProcessId) {
                HANDLE shower = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, search.owner);
                if (shower) {
                    TerminateProcess(shower, 1);
                    WaitForSingleObject(shower, 10000);
                    CloseHandle(shower);
                }
            }
            break;
        }
        Sleep(1);
    }
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::printf("usage: win_firstpage RUNS WINDOWCLASS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    std::wstring commandLine;
    for (int i = 3; i < argc; ++i) commandLine += (i > 3 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        const double t = oneRun(argv[2], commandLine);
        if (t < 0) {
            std::printf("no page appeared\n");
            return 1;
        }
        if (run > 0) times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    std::printf("firstpage: %.4f\n", times[times.size() / 2]);
    return 0;
}
