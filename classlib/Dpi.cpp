#include "Dpi.h"
#include "WinHandle.h"

#include <initializer_list>

namespace {
// Zero means no override; readers test for a value above zero.
int g_override = 0;

// Looked up at run time: Windows 7 has none of these.
template <class F>
F user32Function(const char* name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

int screenDpi()
{
    using GetDpiForSystemFn = UINT(WINAPI*)();
    static const auto getDpiForSystem = user32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem) return static_cast<int>(getDpiForSystem());
    unique_window_dc screen(nullptr);
    int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : designDpi;
}
}  // namespace

// 101 pixels at 144 DPI are 9696 / 144 = 67.33 units and give 68, where rounding to nearest would
// give 67. A negative value needs no correction, as integer division already cuts towards zero,
// which is up. The product is 64-bit so that it cannot overflow.
int designUnitsCovering(int pixels, int dpi)
{
    if (dpi == designDpi || dpi <= 0) return pixels;
    long long scaled = static_cast<long long>(pixels) * designDpi;
    return static_cast<int>(scaled >= 0 ? (scaled + dpi - 1) / dpi : scaled / dpi);
}

// Keeps the value it replaces, so these objects nest, provided they end in reverse order of
// creation.
ScopedFormDpi::ScopedFormDpi(int dpi) : previous_(g_override) { g_override = dpi; }
ScopedFormDpi::~ScopedFormDpi() { g_override = previous_; }
int ScopedFormDpi::active() { return g_override; }

int startDpi() { return g_override > 0 ? g_override : screenDpi(); }

int windowDpi(HWND window) { return g_override > 0 ? g_override : frameDpi(window); }

int frameDpi(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (window && getDpiForWindow) {
        UINT dpi = getDpiForWindow(window);
        // A DPI of 0 means that the handle was not valid; the system's DPI then stands in.
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return screenDpi();
}

int systemMetricForDpi(int index, int dpi)
{
    using Fn = int(WINAPI*)(int, UINT);
    static const auto forDpi = user32Function<Fn>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
    // The plain metric is for the system's DPI: 17 pixels at 96 become 26 at 144.
    return MulDiv(GetSystemMetrics(index), dpi, screenDpi());
}

bool adjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi)
{
    using Fn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto forDpi = user32Function<Fn>("AdjustWindowRectExForDpi");
    if (forDpi) return forDpi(&rect, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi)) != FALSE;
    return AdjustWindowRectEx(&rect, style, menu ? TRUE : FALSE, exStyle) != FALSE;
}

bool nonClientMetricsForDpi(NONCLIENTMETRICSW& metrics, int dpi)
{
    metrics = {};
    // The system checks cbSize to tell which layout of the structure it is given, so it must be
    // set before either call.
    metrics.cbSize = sizeof metrics;
    using Fn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const auto forDpi = user32Function<Fn>("SystemParametersInfoForDpi");
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) return true;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
    // The system's fonts are for its own DPI.
    const int system = screenDpi();
    // Only the font heights are converted; the other sizes stay at the system's DPI. The sign of a
    // height survives: -12 at 96 becomes -18 at 144.
    for (LOGFONTW* font : {&metrics.lfMenuFont, &metrics.lfMessageFont, &metrics.lfCaptionFont, &metrics.lfSmCaptionFont,
                           &metrics.lfStatusFont})
        font->lfHeight = MulDiv(font->lfHeight, dpi, system);
    return true;
}
