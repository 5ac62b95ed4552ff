// The three links of an installation: TWinShortCut's save against the link object's own file
// save (which, under Wine, starts winemenubuilder.exe for every link), in one process, taking
// turns. Prints "links: OURS_MS FILESAVE_MS" (medians of the runs, for three links each).
//
//   win_links FOLDER
#include "winutil/shortcut.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <windows.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// Odd, so that the median is one measured value: of 9 sorted times, index 4 has four below and
// four above it.
constexpr int kRuns = 9;

double now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

// Sets the link's fields through IShellLinkW and lets the same object write the file through
// IPersistFile. The apartment is declared before the two pointers, so it is destroyed after they
// have released the object.
bool fileSave(const TShortcutCfg& cfg, const UnicodeString& path)
{
    com_apartment com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
        FAILED(link.As(&file)))
        return false;
    link->SetPath(cfg.target.c_str());
    link->SetIconLocation(cfg.iconFile.c_str(), 0);
    link->SetWorkingDirectory(cfg.workingFolder.c_str());
    link->SetDescription(cfg.description.c_str());
    link->SetShowCmd(SW_SHOWNORMAL);
    return SUCCEEDED(file->Save(path.c_str(), TRUE));
}

// Takes a copy, so sorting leaves the caller's times in the order they were measured. The vector
// must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::printf("usage: win_links FOLDER\n");
        return 2;
    }
    const UnicodeString folder = IncludeTrailingPathDelimiter(UnicodeString(argv[1]));
    CreateDirectoryW(folder.c_str(), nullptr);
    const UnicodeString target = folder + _D("program.exe");
    {
        // An empty file is enough for the links to point at. The inner block closes its handle
        // before the timing starts.
        unique_hfile f(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!f) return 1;
    }
    const wchar_t* names[3] = {L"desktop", L"start menu", L"uninstall"};
    std::vector<double> ours, theirs;
    // Ten rounds for nine results: round 0 warms up and its times are dropped below.
    for (int run = 0; run <= kRuns; ++run) {
        for (int kind = 0; kind < 2; ++kind) {
            // Swaps who goes first from round to round. In round 0, kind 0 is ours; in round 1 it
            // is (true == false), so the file save goes first.
            const bool mine = (kind == 0) == (run % 2 == 0);
            const double start = now();
            for (const wchar_t* name : names) {
                TShortcutCfg cfg;
                cfg.linkName = name;
                cfg.linkFolder = folder;
                cfg.target = target;
                cfg.iconFile = target;
                cfg.workingFolder = folder;
                cfg.description = _D("bench link");
                cfg.showCmd = SW_SHOWNORMAL;
                const bool ok = mine ? TWinShortCut().CreateShortcut(cfg, -1)
                                     : fileSave(cfg, folder + name + _D(".lnk"));
                if (!ok) return 1;
            }
            const double ms = (now() - start) * 1000;
            if (run > 0) (mine ? ours : theirs).push_back(ms);
        }
    }
    // RemoveDirectoryW removes an empty folder only, so the links and the target have to go first;
    // a folder that holds other files stays.
    for (const wchar_t* name : names) DeleteFileW((folder + name + _D(".lnk")).c_str());
    DeleteFileW(target.c_str());
    RemoveDirectoryW(folder.c_str());
    std::printf("links: %.1f %.1f\n", median(ours), median(theirs));
    return 0;
}
