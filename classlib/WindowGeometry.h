// Window rectangles kept on a screen: clamping to a work area, a stored place and size made
// safe to use, and a placement's workspace coordinates turned into screen coordinates.
// Plain computations and monitor queries; nothing here shows a box or throws.
#pragma once

#include <windows.h>

// A window rectangle made to fit the work area `work`: first its size is cut to the work
// area's (a width or height below zero counts as zero), then it is moved into it. A rectangle
// that fits already stays as it is. Computed without overflow for any values.
RECT clampToWorkArea(RECT window, RECT work);

// A window rectangle (screen coordinates) clamped to the work area of the monitor nearest to
// it, so that it lies wholly on that screen.
RECT windowOnScreen(RECT window);

// The rectangle of a stored place and size: a width or height below zero counts as zero, and
// a place so far right or down that the rectangle would pass the largest coordinate is moved
// back, keeping the size (windowOnScreen moves it onto a screen anyway).
RECT storedWindowRect(int left, int top, int width, int height);

// The restored rectangle of a window placement is in workspace coordinates: relative to the
// work area of its monitor, which differs from the screen when a task bar sits left or top.
// This gives it in screen coordinates.
RECT workspaceToScreen(RECT rect);
