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

}  // namespace

extern "C" int hardenedEntry()
{
    restrictDllSearchToSystemFolder();
    return WinMainCRTStartup();
}
