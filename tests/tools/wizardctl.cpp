// Drives a running program's windows from outside, as a person would: waits for a
// window, clicks buttons by their caption, types into edit boxes, dumps the window
// tree and waits for the program to end. Each argument group is one command:
//   wait CLASS SECONDS | no-window CLASS | click CAPTION | check CAPTION on|off |
//   type INDEX TEXT | wait-button CAPTION SECONDS | wait-box TITLE SECONDS |
//   answer TITLE SECONDS (prints the box's text, presses its first button) | dump | close |
//   wait-exit SECONDS | expect-exit CODE | sleep MS | menu PATH |
//   wait-text TEXT SECONDS (a window of the current one shows TEXT) |
//   wait-gone CLASS SECONDS (no window of the class is left) |
//   wait-no-process PATH SECONDS (no process started from that file is listed any more) |
//   wait-process PATH SECONDS (a process started from that file is listed) |
//   wait-tree TITLE SECONDS (the tree of the dialog titled TITLE has items) |
//   open-menu POSITION (opens that menu bar entry's submenu and leaves it open, for a picture)
// A menu PATH names one entry per level, separated by "/": a number is the entry's position
// (from 0), anything else its caption ("&" included); owner-drawn entries have only positions.
// Clicks are posted, as a person's clicks are: a click that opens a message box returns at
// once, and `answer` then reads and confirms the box.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

HWND g_window = nullptr;
DWORD g_processId = 0;
DWORD g_exitCode = STILL_ACTIVE;

std::string utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring windowText(HWND w)
{
    // WM_GETTEXT works across processes for every class.
    LRESULT length = SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return text;
}

std::wstring className(HWND w)
{
    wchar_t name[256] = {};
    GetClassNameW(w, name, 256);
    return name;
}

std::vector<HWND> descendants(HWND root)
{
    std::vector<HWND> all;
    EnumChildWindows(root, [](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&all));
    return all;
}

HWND findByCaption(const std::wstring& caption)
{
    for (HWND w : descendants(g_window))
        if (_wcsicmp(className(w).c_str(), L"Button") == 0 && windowText(w) == caption && IsWindowVisible(w)) return w;
    return nullptr;
}

bool fail(const char* what, const std::wstring& detail);

// Waits until a visible button with the caption exists (and is enabled, when asked).
HWND waitForButton(const std::wstring& caption, double seconds, bool mustBeEnabled)
{
    for (DWORD start = GetTickCount();; Sleep(50)) {
        HWND button = findByCaption(caption);
        if (button && (!mustBeEnabled || IsWindowEnabled(button))) return button;
        if (GetTickCount() - start > seconds * 1000) return button;
    }
}

struct FoundDialog {
    const std::wstring* title;
    DWORD processId;
    HWND window;
};

// A message box (dialog class #32770) with the title, of any process.
HWND findDialog(const std::wstring& title, DWORD* processId)
{
    FoundDialog found = {&title, 0, nullptr};
    EnumWindows([](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<FoundDialog*>(p);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
        wchar_t text[256] = {};
        GetWindowTextW(w, text, 256);
        if (*f->title != text) return TRUE;
        f->window = w;
        GetWindowThreadProcessId(w, &f->processId);
        return FALSE;
    }, reinterpret_cast<LPARAM>(&found));
    if (processId) *processId = found.processId;
    return found.window;
}

bool fail(const char* what, const std::wstring& detail)
{
    std::fprintf(stderr, "wizardctl: %s: %s\n", what, utf8(detail).c_str());
    return false;
}

std::string escape(const std::wstring& text, size_t limit = 60)
{
    std::string out;
    for (char c : utf8(text.substr(0, limit))) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    if (text.size() > limit) out += "...";
    return out;
}

void dumpTree(HWND w, int depth)
{
    RECT r = {};
    GetWindowRect(w, &r);
    HWND parent = GetParent(w);
    if (parent && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    std::string state = IsWindowVisible(w) ? "visible" : "hidden";
    state += IsWindowEnabled(w) ? " enabled" : " disabled";
    std::wstring cls = className(w);
    if (_wcsicmp(cls.c_str(), L"Button") == 0 && (GetWindowLongPtrW(w, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        state += SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? " checked" : " unchecked";
    std::printf("%*s%s \"%s\" %ld,%ld %ldx%ld %s\n", depth * 2, "", utf8(cls).c_str(), escape(windowText(w)).c_str(),
                r.left, r.top, r.right - r.left, r.bottom - r.top, state.c_str());
    for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) dumpTree(child, depth + 1);
}

std::wstring menuText(HMENU menu, int position)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    return text;
}

void dumpMenu(HMENU menu, int depth)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        std::string kind = (info.fType & MFT_OWNERDRAW) ? " owner-drawn" : "";
        if (info.fState & MFS_CHECKED) kind += " checked";
        std::printf("%*smenu \"%s\"%s\n", depth * 2, "", escape(menuText(menu, i)).c_str(), kind.c_str());
        if (info.hSubMenu) dumpMenu(info.hSubMenu, depth + 1);
    }
}

void postKey(WPARAM key)
{
    PostMessageW(g_window, WM_KEYDOWN, key, 1);
    PostMessageW(g_window, WM_KEYUP, key, 0xC0000001);
}

// Walks the menu bar with the keyboard, as a person would: F10, Right to the entry, Down
// into the submenu and to the item, Enter. Works where the menu cannot be read from
// another process (Wine keeps menus inside their process); positions only.
bool chooseMenuByKeys(const std::wstring& path)
{
    std::vector<int> positions;
    for (size_t from = 0;;) {
        size_t slash = path.find(L'/', from);
        std::wstring part = path.substr(from, slash == std::wstring::npos ? std::wstring::npos : slash - from);
        if (part.empty() || part.find_first_not_of(L"0123456789") != std::wstring::npos)
            return fail("this menu can be walked by positions only, not", part);
        positions.push_back(_wtoi(part.c_str()));
        if (slash == std::wstring::npos) break;
        from = slash + 1;
    }
    if (positions.size() != 2) return fail("give a menu bar entry and one item of it:", path);
    SetForegroundWindow(g_window);
    PostMessageW(g_window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    for (int i = 0; i < positions[0]; ++i) postKey(VK_RIGHT);
    postKey(VK_DOWN);  // opens the submenu on its first item
    for (int i = 0; i < positions[1]; ++i) postKey(VK_DOWN);
    postKey(VK_RETURN);
    return true;
}

// Opens the submenu of a menu bar entry with the keyboard and leaves it open.
bool openMenu(const std::wstring& position)
{
    if (position.empty() || position.find_first_not_of(L"0123456789") != std::wstring::npos)
        return fail("give the menu bar entry's position, not", position);
    SetForegroundWindow(g_window);
    PostMessageW(g_window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    for (int i = 0; i < _wtoi(position.c_str()); ++i) postKey(VK_RIGHT);
    postKey(VK_DOWN);
    return true;
}

// Posts the command of the entry that PATH names in the window's menu bar.
bool chooseMenu(const std::wstring& path)
{
    HMENU menu = GetMenu(g_window);
    if (!menu) return fail("the window has no menu for", path);
    if (GetMenuItemCount(menu) <= 0) return chooseMenuByKeys(path);
    size_t from = 0;
    for (;;) {
        size_t slash = path.find(L'/', from);
        std::wstring part = path.substr(from, slash == std::wstring::npos ? std::wstring::npos : slash - from);
        int count = GetMenuItemCount(menu), position = -1;
        bool number = !part.empty() && part.find_first_not_of(L"0123456789") == std::wstring::npos;
        for (int i = 0; i < count && position < 0; ++i)
            if (number ? i == _wtoi(part.c_str()) : menuText(menu, i) == part) position = i;
        if (position < 0) return fail("no menu entry", part);
        HMENU sub = GetSubMenu(menu, position);
        if (slash == std::wstring::npos) {
            if (sub) return fail("the menu entry opens a submenu", part);
            PostMessageW(g_window, WM_COMMAND, MAKEWPARAM(GetMenuItemID(menu, position), 0), 0);
            return true;
        }
        if (!sub) return fail("the menu entry has no submenu", part);
        menu = sub;
        from = slash + 1;
    }
}

bool waitForWindow(const std::wstring& cls, double seconds)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(100)) {
        HWND w = FindWindowW(cls.c_str(), nullptr);
        if (w && IsWindowVisible(w)) {
            g_window = w;
            GetWindowThreadProcessId(w, &g_processId);
            return true;
        }
    }
    return fail("no window of class", cls);
}

bool waitForExit(double seconds)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, g_processId);
    if (!process) return fail("cannot open the process", std::to_wstring(g_processId));
    DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(seconds * 1000));
    GetExitCodeProcess(process, &g_exitCode);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0) return fail("process still running after seconds", std::to_wstring(seconds));
    std::printf("exit code %ld\n", static_cast<long>(g_exitCode));
    return true;
}

// True while the process list, as a program that checks for a running copy sees it, names
// a process started from the given file (full path; other copies of the same name, which
// other tests may run meanwhile, do not count): an ended process can stay listed a moment.
bool processListed(const std::wstring& path)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        wchar_t image[MAX_PATH * 4];
        DWORD size = MAX_PATH * 4;
        found = QueryFullProcessImageNameW(process, 0, image, &size) && _wcsicmp(image, path.c_str()) == 0;
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

bool run(const std::vector<std::wstring>& args, size_t& i)
{
    const std::wstring& command = args[i++];
    auto next = [&](const char* what) -> std::wstring {
        if (i >= args.size()) {
            fail("missing argument", std::wstring(what, what + std::strlen(what)));
            std::exit(2);
        }
        return args[i++];
    };
    if (command == L"wait") {
        std::wstring cls = next("class");
        return waitForWindow(cls, _wtof(next("seconds").c_str()));
    }
    if (command == L"sleep") {
        Sleep(static_cast<DWORD>(_wtoi(next("milliseconds").c_str())));
        return true;
    }
    if (command == L"wait-gone") {
        std::wstring cls = next("class");
        double seconds = _wtof(next("seconds").c_str());
        for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(50))
            if (!FindWindowW(cls.c_str(), nullptr)) return true;
        return fail("a window is still there, of class", cls);
    }
    if (command == L"wait-no-process") {
        std::wstring path = next("path");
        double seconds = _wtof(next("seconds").c_str());
        for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(50))
            if (!processListed(path)) return true;
        return fail("a process is still listed, started from", path);
    }
    if (command == L"wait-process") {
        std::wstring path = next("path");
        double seconds = _wtof(next("seconds").c_str());
        for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(50))
            if (processListed(path)) return true;
        return fail("no process is listed, started from", path);
    }
    if (command == L"wait-tree") {
        std::wstring title = next("title");
        double seconds = _wtof(next("seconds").c_str());
        for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(50))
            if (HWND box = findDialog(title, nullptr))
                for (HWND child : descendants(box))
                    if (_wcsicmp(className(child).c_str(), L"SysTreeView32") == 0 &&
                        SendMessageW(child, TVM_GETCOUNT, 0, 0) > 0)
                        return true;
        return fail("no filled folder tree in the dialog titled", title);
    }
    if (command == L"no-window") {
        std::wstring cls = next("class");
        if (FindWindowW(cls.c_str(), nullptr)) return fail("a window is there, of class", cls);
        return true;
    }
    if (command == L"wait-box") {
        std::wstring title = next("title");
        double seconds = _wtof(next("seconds").c_str());
        for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(100))
            if (findDialog(title, nullptr)) return true;
        return fail("no message box titled", title);
    }
    if (command == L"answer") {
        std::wstring title = next("title");
        double seconds = _wtof(next("seconds").c_str());
        HWND box = nullptr;
        for (DWORD start = GetTickCount(); !box && GetTickCount() - start < seconds * 1000; Sleep(100))
            box = findDialog(title, &g_processId);
        if (!box) return fail("no message box titled", title);
        std::wstring text;
        for (HWND child : descendants(box))
            if (_wcsicmp(className(child).c_str(), L"Static") == 0) text += windowText(child);
        std::printf("message box \"%s\": %s\n", utf8(title).c_str(), escape(text, 1000).c_str());
        // The first button: OK, or Yes in a question.
        HWND first = nullptr;
        for (HWND child : descendants(box))
            if (!first && _wcsicmp(className(child).c_str(), L"Button") == 0) first = child;
        if (first) PostMessageW(first, BM_CLICK, 0, 0);
        else PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    }
    if (command != L"expect-exit" && command != L"wait-exit" && command != L"wait-no-process" &&
        command != L"wait-process" && !g_window) return fail("no window yet for", command);
    if (command == L"click") {
        std::wstring caption = next("caption");
        HWND button = waitForButton(caption, 10, true);
        if (!button) return fail("no visible button", caption);
        if (!IsWindowEnabled(button)) return fail("button is disabled", caption);
        PostMessageW(button, BM_CLICK, 0, 0);
        return true;
    }
    if (command == L"wait-button") {
        std::wstring caption = next("caption");
        if (!waitForButton(caption, _wtof(next("seconds").c_str()), true)) return fail("no enabled button", caption);
        return true;
    }
    if (command == L"check") {
        std::wstring caption = next("caption");
        bool on = next("on|off") == L"on";
        HWND box = waitForButton(caption, 10, true);
        if (!box) return fail("no visible check box", caption);
        bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked != on) SendMessageW(box, BM_CLICK, 0, 0);
        return true;
    }
    if (command == L"type") {
        int index = _wtoi(next("index").c_str());
        std::wstring text = next("text");
        int seen = 0;
        for (HWND w : descendants(g_window)) {
            if (_wcsicmp(className(w).c_str(), L"Edit") != 0 || (GetWindowLongPtrW(w, GWL_STYLE) & ES_MULTILINE)) continue;
            if (seen++ == index) {
                SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
                return true;
            }
        }
        return fail("no single-line edit box number", std::to_wstring(index));
    }
    if (command == L"wait-text") {
        std::wstring text = next("text");
        double seconds = _wtof(next("seconds").c_str());
        for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000; Sleep(50))
            for (HWND w : descendants(g_window))
                if (windowText(w) == text) return true;
        return fail("no window shows the text", text);
    }
    if (command == L"dump") {
        dumpTree(g_window, 0);
        if (HMENU menu = GetMenu(g_window)) dumpMenu(menu, 1);
        return true;
    }
    if (command == L"menu") return chooseMenu(next("path"));
    if (command == L"open-menu") return openMenu(next("position"));
    if (command == L"close") {
        PostMessageW(g_window, WM_CLOSE, 0, 0);
        return true;
    }
    if (command == L"wait-exit") return waitForExit(_wtof(next("seconds").c_str()));
    if (command == L"expect-exit") {
        long expected = _wtol(next("code").c_str());
        if (static_cast<long>(g_exitCode) != expected) return fail("unexpected exit code, wanted", std::to_wstring(expected));
        return true;
    }
    return fail("unknown command", command);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size();) {
        if (!run(args, i)) return 1;
        std::fflush(stdout);
    }
    return 0;
}
