#include "winutil/shortcut.h"
#include "winutil/folders.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <shlobj.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

const WideChar linkExtension[] = _D(".lnk");

// The link's file name must fit the shell's MAX_PATH buffers with its terminating NUL.
bool fitsLinkPath(const UnicodeString& path) { return !path.IsEmpty() && path.Length() < MAX_PATH; }

// The folder of a special-folder id, ending in a backslash; empty when the shell has none
// or it does not exist.
UnicodeString specialFolder(int csidl)
{
    UnicodeString folder = getSystemPath(csidl);
    // A lone backslash is getSystemPath's "no folder", not the root of the current drive.
    if (folder.Length() <= 1 || !DirectoryExists(folder)) return UnicodeString();
    return IncludeTrailingPathDelimiter(folder);
}

// A thread already in the multithreaded apartment refuses CoInitialize but has COM all
// the same; only a thread without any apartment has none.
bool comUsable(const com_apartment& com)
{
    if (com.ok()) return true;
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier));
}

// The shell link object with its IPersistFile; false when COM cannot give both.
bool createShellLink(ComPtr<IShellLinkW>& link, ComPtr<IPersistFile>& file)
{
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return false;
    return SUCCEEDED(link.As(&file));
}

// One text of a loaded link through a buffer of N characters; empty when the link
// refuses it.
template <int N, class Get>
UnicodeString linkText(Get get)
{
    wchar_t buffer[N] = {};
    if (FAILED(get(buffer, N))) return UnicodeString();
    buffer[N - 1] = L'\0';
    return UnicodeString(buffer);
}

// The file a loaded link starts. Taken from the link's item id list, which keeps every
// name in UTF-16: the path that GetPath gives may come from the link's ANSI copy of it
// (Wine reads it so), where letters outside the ANSI code page have become "?". Links
// without an id list, or to no file-system object, give GetPath's path.
UnicodeString linkTarget(IShellLinkW* link)
{
    PIDLIST_ABSOLUTE items = nullptr;
    if (link->GetIDList(&items) == S_OK && items) {
        wchar_t path[MAX_PATH] = {};
        const BOOL found = SHGetPathFromIDListW(items, path);
        CoTaskMemFree(items);
        path[MAX_PATH - 1] = L'\0';
        if (found && path[0]) return UnicodeString(path);
    }
    return linkText<MAX_PATH>([&](wchar_t* b, int n) { return link->GetPath(b, n, nullptr, 0); });
}

// Under Wine the link object's IPersistFile::Save starts winemenubuilder.exe for every link it
// saves (to mirror it into the host's menus), a process start of some 15 ms each; COM itself
// is cheap. There the link's own IPersistStream::Save, the same writer that IPersistFile::Save
// runs on its file stream, writes the bytes into memory, and they go to the file in one write.
// On Windows the file save is the system's own business (it may also record where the link
// lies) and stays as it is.
bool runsOnWine()
{
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// The link's stream in memory, written to `linkPath` (replaced); a file that could not be
// written whole is removed again, as the file save does.
HRESULT saveThroughMemory(IShellLinkW* link, const UnicodeString& linkPath)
{
    ComPtr<IPersistStream> persist;
    HRESULT hr = link->QueryInterface(IID_PPV_ARGS(&persist));
    if (FAILED(hr)) return hr;
    ComPtr<IStream> memory;
    hr = CreateStreamOnHGlobal(nullptr, TRUE, &memory);
    if (FAILED(hr)) return hr;
    hr = persist->Save(memory.Get(), FALSE);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER end = {};
    const LARGE_INTEGER none = {};
    HGLOBAL global = nullptr;
    if (FAILED(hr = memory->Seek(none, STREAM_SEEK_CUR, &end)) || FAILED(hr = GetHGlobalFromStream(memory.Get(), &global)))
        return hr;
    const void* bytes = GlobalLock(global);
    if (!bytes) return E_OUTOFMEMORY;
    unique_hfile file(CreateFileW(linkPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        GlobalUnlock(global);
        return HRESULT_FROM_WIN32(error);
    }
    DWORD count = 0;
    const DWORD length = static_cast<DWORD>(end.QuadPart);
    bool written = WriteFile(file.get(), bytes, length, &count, nullptr) && count == length;
    written = CloseHandle(file.release()) && written;
    GlobalUnlock(global);
    if (written) return S_OK;
    DeleteFileW(linkPath.c_str());
    return E_FAIL;
}

// Writes a link with the parts of `cfg` to `linkPath`, replacing a file of that name. False
// when COM or the shell link object is unavailable, when the target or the arguments are
// refused, or when the file cannot be saved; any other part the link refuses keeps its
// default. The icon is only set when the icon file exists.
bool saveLink(const UnicodeString& linkPath, const TShortcutCfg& cfg)
{
    if (!fitsLinkPath(linkPath)) return false;

    com_apartment com;
    if (!comUsable(com)) return false;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (!createShellLink(link, file)) return false;

    if (!cfg.target.IsEmpty() && FAILED(link->SetPath(cfg.target.c_str()))) return false;
    if (!cfg.arguments.IsEmpty() && FAILED(link->SetArguments(cfg.arguments.c_str()))) return false;
    if (!cfg.iconFile.IsEmpty() && FileExists(cfg.iconFile)) link->SetIconLocation(cfg.iconFile.c_str(), cfg.iconIndex);
    if (!cfg.workingFolder.IsEmpty()) link->SetWorkingDirectory(cfg.workingFolder.c_str());
    if (!cfg.description.IsEmpty()) link->SetDescription(cfg.description.c_str());
    if (cfg.hotKey != 0) link->SetHotkey(cfg.hotKey);
    if (cfg.showCmd != 0) link->SetShowCmd(cfg.showCmd);
    if (runsOnWine()) return SUCCEEDED(saveThroughMemory(link.Get(), linkPath));
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

}  // namespace

bool TWinShortCut::CreateShortcut(TShortcutCfg& cfg, int csidl)
{
    UnicodeString linkPath;
    if (csidl >= 0) {
        UnicodeString folder = specialFolder(csidl);
        if (folder.IsEmpty()) return false;
        linkPath = folder + cfg.linkName + linkExtension;
    } else {
        if (!DirectoryExists(cfg.linkFolder)) return false;
        linkPath = IncludeTrailingPathDelimiter(cfg.linkFolder) + cfg.linkName + linkExtension;
    }
    return saveLink(linkPath, cfg);
}

bool TWinShortCut::CreateShortCut(const UnicodeString& target, const UnicodeString& description,
                                  const UnicodeString& linkName)
{
    UnicodeString desktop = getSystemPath(CSIDL_DESKTOPDIRECTORY);
    if (desktop.Length() <= 1) return false;
    TShortcutCfg cfg;
    cfg.target = target;
    cfg.description = description;
    cfg.showCmd = SW_SHOW;
    return saveLink(IncludeTrailingPathDelimiter(desktop) + linkName + linkExtension, cfg);
}

bool TWinShortCut::SaveShortcutAs(const TShortcutCfg& cfg, const UnicodeString& linkPath) { return saveLink(linkPath, cfg); }

bool TWinShortCut::ReadShortcut(TShortcutCfg& cfg, const UnicodeString& linkPath)
{
    if (!fitsLinkPath(linkPath)) return false;

    TShortcutCfg read = cfg;
    {
        com_apartment com;
        if (!comUsable(com)) return false;
        ComPtr<IShellLinkW> link;
        ComPtr<IPersistFile> file;
        if (!createShellLink(link, file)) return false;
        // Reading needs no write access: a link in a folder the user may not change
        // (the common start menu) reads as well.
        if (FAILED(file->Load(linkPath.c_str(), STGM_READ))) return false;

        read.target = linkTarget(link.Get());
        read.arguments = linkText<INFOTIPSIZE>([&](wchar_t* b, int n) { return link->GetArguments(b, n); });
        wchar_t iconFile[MAX_PATH] = {};
        int iconIndex = 0;
        if (link->GetIconLocation(iconFile, MAX_PATH, &iconIndex) == S_OK) {
            iconFile[MAX_PATH - 1] = L'\0';
            read.iconFile = UnicodeString(iconFile);
            read.iconIndex = iconIndex < 0 ? 0 : iconIndex;
        }
        read.workingFolder = linkText<MAX_PATH>([&](wchar_t* b, int n) { return link->GetWorkingDirectory(b, n); });
        read.description = linkText<INFOTIPSIZE>([&](wchar_t* b, int n) { return link->GetDescription(b, n); });
        WORD hotKey = 0;
        if (SUCCEEDED(link->GetHotkey(&hotKey))) read.hotKey = hotKey;
        int showCmd = 0;
        if (SUCCEEDED(link->GetShowCmd(&showCmd))) read.showCmd = showCmd;
    }

    const UnicodeString folder = ExtractFilePath(linkPath);
    read.linkFolder = folder.IsEmpty() ? folder : IncludeTrailingPathDelimiter(folder);
    read.linkName = ChangeFileExt(ExtractFileName(linkPath), UnicodeString());
    cfg = read;
    return true;
}
