// Window rectangles kept on a screen (see WindowGeometry.h).
#include "WindowGeometry.h"

#include <algorithm>
#include <climits>

RECT clampToWorkArea(RECT window, RECT work)
{
    // 64 bits: no stored value can overflow a sum or a difference.
    const long long workWidth = std::max(0LL, static_cast<long long>(work.right) - work.left);
    const long long workHeight = std::max(0LL, static_cast<long long>(work.bottom) - work.top);
    const long long width = std::clamp(static_cast<long long>(window.right) - window.left, 0LL, workWidth);
    const long long height = std::clamp(static_cast<long long>(window.bottom) - window.top, 0LL, workHeight);
    const long long left = std::clamp(static_cast<long long>(window.left), static_cast<long long>(work.left),
                                      static_cast<long long>(work.right) - width);
    const long long top = std::clamp(static_cast<long long>(window.top), static_cast<long long>(work.top),
                                     static_cast<long long>(work.bottom) - height);
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                static_cast<LONG>(top + height)};
}

RECT windowOnScreen(RECT window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        RECT work = {};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return window;
        return clampToWorkArea(window, work);
    }
    return clampToWorkArea(window, monitor.rcWork);
}

RECT storedWindowRect(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    left = std::min(left, INT_MAX - width);
    top = std::min(top, INT_MAX - height);
    return RECT{left, top, left + width, top + height};
}

RECT workspaceToScreen(RECT rect)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), &monitor))
        OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
    return rect;
}
