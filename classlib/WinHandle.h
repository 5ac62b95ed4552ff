// Move-only owners of Win32 handles (kernel, GDI, window, registry and the three kinds of
// device context), a scope guard and a COM apartment bracket.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

// Debug builds, and the test programs (which switch it on at start), stop at a close of a
// kernel handle, search or key that fails: a handle held in the wrong type (a FindFirstFile
// search closed with CloseHandle) or closed twice would otherwise leak or close a stranger's
// handle without a sign. A switch read at run time, not a macro, so that every file of a
// program shares the one definition of the check.
namespace winhandle_detail {
#ifdef NDEBUG
inline bool closeChecks = false;
#else
inline bool closeChecks = true;
#endif
}  // namespace winhandle_detail

inline void enableHandleCloseChecks() { winhandle_detail::closeChecks = true; }

inline void checkHandleClosed(bool closed, const char* how)
{
    if (!closed && winhandle_detail::closeChecks) {
        std::fprintf(stderr, "WinHandle: %s failed (error %lu)\n", how, GetLastError());
        std::fflush(stderr);
        std::abort();
    }
}

// Traits give the handle type, its "empty" value and how to close it, so that
// NULL-style and INVALID_HANDLE_VALUE-style handles are different types.
template <class Traits>
class unique_any {
public:
    using handle_type = typename Traits::type;

    unique_any() = default;
    explicit unique_any(handle_type h) : h_(h) {}
    ~unique_any() { reset(); }
    unique_any(unique_any&& other) noexcept : h_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;

    handle_type get() const { return h_; }
    explicit operator bool() const { return h_ != Traits::empty(); }
    handle_type release() { return std::exchange(h_, Traits::empty()); }
    // Keeps GetLastError: callers often close a handle before reporting the failure.
    void reset(handle_type h = Traits::empty())
    {
        if (h_ != Traits::empty()) {
            DWORD lastError = GetLastError();
            Traits::close(h_);
            SetLastError(lastError);
        }
        h_ = h;
    }
    handle_type* put()
    {
        reset();
        return &h_;
    }

private:
    handle_type h_ = Traits::empty();
};

namespace handle_traits {
struct kernel_null {
    using type = HANDLE;
    static type empty() { return nullptr; }
    static void close(type h) { checkHandleClosed(CloseHandle(h) != FALSE, "CloseHandle"); }
};
struct kernel_invalid {
    using type = HANDLE;
    static type empty() { return INVALID_HANDLE_VALUE; }
    static void close(type h) { checkHandleClosed(CloseHandle(h) != FALSE, "CloseHandle"); }
};
template <class T>
struct gdi_object {
    using type = T;
    static type empty() { return nullptr; }
    static void close(type h) { DeleteObject(h); }
};
struct icon {
    using type = HICON;
    static type empty() { return nullptr; }
    static void close(type h) { DestroyIcon(h); }
};
struct window {
    using type = HWND;
    static type empty() { return nullptr; }
    static void close(type h) { DestroyWindow(h); }
};
// A menu that no window holds: a window destroys its own menu bar.
struct menu {
    using type = HMENU;
    static type empty() { return nullptr; }
    static void close(type h) { DestroyMenu(h); }
};
struct local_memory {
    using type = HLOCAL;
    static type empty() { return nullptr; }
    static void close(type h) { LocalFree(h); }
};
// FindFirstFile searches, closed with FindClose.
struct find_search {
    using type = HANDLE;
    static type empty() { return INVALID_HANDLE_VALUE; }
    static void close(type h) { checkHandleClosed(FindClose(h) != FALSE, "FindClose"); }
};
// A device context made by CreateCompatibleDC or CreateDC, deleted with DeleteDC.
struct memory_dc {
    using type = HDC;
    static type empty() { return nullptr; }
    static void close(type h) { DeleteDC(h); }
};
// Only keys we opened ourselves: the predefined roots (HKEY_CURRENT_USER, ...) are never closed.
struct registry_key {
    using type = HKEY;
    static type empty() { return nullptr; }
    static void close(type h) { checkHandleClosed(RegCloseKey(h) == ERROR_SUCCESS, "RegCloseKey"); }
};
}  // namespace handle_traits

using unique_handle = unique_any<handle_traits::kernel_null>;
using unique_hfile = unique_any<handle_traits::kernel_invalid>;  // also Tool Help snapshots
using unique_hfont = unique_any<handle_traits::gdi_object<HFONT>>;
using unique_hbrush = unique_any<handle_traits::gdi_object<HBRUSH>>;
using unique_hpen = unique_any<handle_traits::gdi_object<HPEN>>;
using unique_hbitmap = unique_any<handle_traits::gdi_object<HBITMAP>>;
using unique_hicon = unique_any<handle_traits::icon>;
using unique_hwnd = unique_any<handle_traits::window>;
using unique_hmenu = unique_any<handle_traits::menu>;
using unique_hlocal = unique_any<handle_traits::local_memory>;
using unique_hkey = unique_any<handle_traits::registry_key>;
using unique_hfind = unique_any<handle_traits::find_search>;
using unique_memory_dc = unique_any<handle_traits::memory_dc>;

// A window's device context (the screen's for no window) from GetDC, given back with
// ReleaseDC to the window it came from. get() is null when GetDC failed.
class unique_window_dc {
public:
    unique_window_dc() = default;
    explicit unique_window_dc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~unique_window_dc() { reset(); }
    unique_window_dc(unique_window_dc&& other) noexcept
        : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
    unique_window_dc& operator=(unique_window_dc&& other) noexcept
    {
        if (this != &other) {
            reset();
            window_ = other.window_;
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    unique_window_dc(const unique_window_dc&) = delete;
    unique_window_dc& operator=(const unique_window_dc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void reset()
    {
        if (dc_) ReleaseDC(window_, std::exchange(dc_, nullptr));
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// WM_PAINT's device context: BeginPaint when made, EndPaint when the scope ends (also when
// BeginPaint gave no context, as the paint message must still be ended).
class unique_paint_dc {
public:
    explicit unique_paint_dc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~unique_paint_dc() { EndPaint(window_, &paint_); }
    unique_paint_dc(const unique_paint_dc&) = delete;
    unique_paint_dc& operator=(const unique_paint_dc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    const PAINTSTRUCT& paint() const { return paint_; }
    const RECT& area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
    HDC dc_;
};

// Runs a callable when the scope ends.
template <class F>
class scope_exit {
public:
    explicit scope_exit(F f) : f_(std::move(f)) {}
    ~scope_exit() { if (active_) f_(); }
    void release() { active_ = false; }
    scope_exit(const scope_exit&) = delete;
    scope_exit& operator=(const scope_exit&) = delete;

private:
    F f_;
    bool active_ = true;
};

// Selects a GDI object into a device context and puts the old one back.
class unique_select_object {
public:
    unique_select_object(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~unique_select_object() { if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_); }
    unique_select_object(const unique_select_object&) = delete;
    unique_select_object& operator=(const unique_select_object&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// CoInitialize/CoUninitialize around one operation.
class com_apartment {
public:
    com_apartment() : hr_(CoInitialize(nullptr)) {}
    // Joins the given apartment kind instead (COINIT_MULTITHREADED: no hidden window).
    explicit com_apartment(COINIT model) : hr_(CoInitializeEx(nullptr, model)) {}
    ~com_apartment() { if (SUCCEEDED(hr_)) CoUninitialize(); }
    bool ok() const { return SUCCEEDED(hr_); }
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;

private:
    HRESULT hr_;
};
