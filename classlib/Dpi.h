// Scaling between the 96-DPI design of a form and the pixels of the screen it is on.
#pragma once

#include <windows.h>

// Forms are laid out for this many dots per inch; Left, Top, Width, Height and font heights
// of every control are kept in these units, and its window gets them scaled.
constexpr int designDpi = 96;

// Design units to pixels at `dpi`. Every position and length of a control goes through this
// one rounding (to the nearest pixel, halves away from zero, as MulDiv does), so a control's
// window is its design rectangle times dpi/96 whatever the control.
inline int scaleToDpi(int value, int dpi) { return dpi == designDpi ? value : MulDiv(value, dpi, designDpi); }
// Pixels at `dpi` back to design units, rounded the same way; for dpi >= 96 it gives back
// exactly the value that scaleToDpi was given.
inline int scaleFromDpi(int pixels, int dpi) { return dpi == designDpi ? pixels : MulDiv(pixels, designDpi, dpi); }
// Pixels at `dpi` to design units, rounded up: a measured text scaled back never gets less
// room than it measured.
int designUnitsCovering(int pixels, int dpi);

// The DPI that a new form starts at: the one set by a ScopedFormDpi, else the system's.
int startDpi();
// The DPI a window is shown at: the one set by a ScopedFormDpi, else the window's monitor's
// (the system's where the system cannot tell).
int windowDpi(HWND window);

// The DPI the system draws a window's frame at: its monitor's, whatever a ScopedFormDpi says.
int frameDpi(HWND window);

// While one of these lives, forms made and windows asked about scale for the given DPI
// whatever the screen says: one test process checks every scaling.
class ScopedFormDpi {
public:
    explicit ScopedFormDpi(int dpi);
    ~ScopedFormDpi();
    ScopedFormDpi(const ScopedFormDpi&) = delete;
    ScopedFormDpi& operator=(const ScopedFormDpi&) = delete;
    // The DPI set by the innermost one alive, or 0.
    static int active();

private:
    int previous_;
};

// The system's services at a DPI, falling back to the system-wide answers on systems that
// predate per-monitor scaling.
int systemMetricForDpi(int index, int dpi);
bool adjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);
// The fonts of menus and message boxes at `dpi`.
bool nonClientMetricsForDpi(NONCLIENTMETRICSW& metrics, int dpi);
