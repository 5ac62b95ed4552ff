// The entry point of each of our programs (linked with --entry=hardenedEntry): before
// anything else runs, DLLs are looked up in the system folder only, then the C runtime
// starts as usual and calls wWinMain.
//
// Without this a DLL of a common system name placed beside the program, or in the folder
// it is started from, would be loaded in place of the system's copy and run with the
// program's rights. The program's import table holds only kernel32 and the C runtime,
// which the system always takes from its own folder; every other system DLL is
// delay-loaded and so found through the search narrowed here.
//
// This runs before the C runtime is set up: no C++ objects, no exceptions, no heap, only
// kernel32.
#include <windows.h>

extern "C" int WinMainCRTStartup();

namespace {

void restrictDllSearchToSystemFolder()
{
    // Resolved at run time: a Windows 7 without the update that brought it lacks the
    // function, and an import of it would keep the program from starting there.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto setDefaultDllDirectories = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                                 reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                           : nullptr;
    if (setDefaultDllDirectories) setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Takes the current folder out of the classic search order as well, for the loads
    // that do not follow the default directories.
    SetDllDirectoryW(L"");
}

// DLLs that the system's own libraries load by name, not through our imports: under Wine
// those loads search beside the program in spite of the restriction above (Windows
// applies it to them as well). Loaded here from the system folder by full path, every
// later load of the name finds the module already there. (The XML parser, which only
// some programs use, is loaded the same way where it is created: classlib/XMLDoc.cpp.)
void preloadSystemCopies()
{
    static const wchar_t* const names[] = {L"msimg32.dll"};
    wchar_t path[MAX_PATH + 16];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    path[length++] = L'\\';
    for (const wchar_t* name : names) {
        UINT at = length;
        for (const wchar_t* c = name; *c && at < MAX_PATH + 15; ++c) path[at++] = *c;
        path[at] = L'\0';
        // Kept for the process's lifetime; a missing one is simply not there to plant over.
        LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
}

}  // namespace

extern "C" int hardenedEntry()
{
    restrictDllSearchToSystemFolder();
    preloadSystemCopies();
    return WinMainCRTStartup();
}
