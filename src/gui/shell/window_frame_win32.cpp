/*
 * Translates between Windows' monitor and style data and the plain rectangles of the fitting
 * arithmetic, then turns the fitted inner area back into the outer position that window creation
 * takes. Frame sizes are computed for a window without a menu bar. Hiding and showing work as a
 * pair around DWM's transitions: hiding leaves them disabled on the window, and showing it enables
 * them again.
 */
#include "gui/shell/window_frame_win32.h"

// windows.h first: it builds on its types.
#include <dwmapi.h>

namespace zanfer::gui {

std::optional<ScreenRect> work_area(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || GetMonitorInfoW(monitor, &info) == 0) {
        return std::nullopt;
    }
    const RECT& area = info.rcWork;
    // A RECT holds edges, so the size is their difference; left and top can be negative on a
    // monitor placed left of or above the primary one.
    return ScreenRect{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

FrameExtents frame_extents(DWORD style) {
    RECT rect{0, 0, 0, 0};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    // An empty client area grows outwards, so left and top come back negative: (-8, -31, 8, 8)
    // gives extents 8, 31, 8, 8.
    return {-rect.left, -rect.top, rect.right, rect.bottom};
}

SIZE outer_size(DWORD style, int client_width, int client_height) {
    RECT rect{0, 0, client_width, client_height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

FirstPlacement first_placement(HMONITOR monitor, DWORD style, int client_width, int client_height, int min_client_width,
                               int min_client_height) {
    FirstPlacement placement;
    placement.client_width = client_width;
    placement.client_height = client_height;
    placement.min_client_width = min_client_width;
    placement.min_client_height = min_client_height;
    if (const std::optional<ScreenRect> area = work_area(monitor)) {
        const FrameExtents frame = frame_extents(style);
        const WindowFit fit =
            fit_window(client_width, client_height, min_client_width, min_client_height, *area, frame);
        placement.client_width = fit.inner.width;
        placement.client_height = fit.inner.height;
        placement.min_client_width = fit.min_width;
        placement.min_client_height = fit.min_height;
        // The fit places the client area, while the window is placed by its outer corner: an inner
        // x of 108 with a left frame of 8 gives 100.
        placement.x = fit.inner.x - frame.left;
        placement.y = fit.inner.y - frame.top;
    }
    return placement;
}

SIZE fitted_minimum(HMONITOR monitor, DWORD style, int min_client_width, int min_client_height) {
    if (const std::optional<ScreenRect> area = work_area(monitor)) {
        // The minimum also stands in as the wanted size, so it is cut only where the work area is
        // too small for it.
        const WindowFit fit = fit_window(min_client_width, min_client_height, min_client_width, min_client_height,
                                         *area, frame_extents(style));
        return SIZE{fit.min_width, fit.min_height};
    }
    return SIZE{min_client_width, min_client_height};
}

void hide_at_once(HWND window) {
    // Still in front: the overlay this process shows next may then take the foreground, and the keys.
    AllowSetForegroundWindow(GetCurrentProcessId());
    const BOOL no_transitions = TRUE;
    DwmSetWindowAttribute(window, DWMWA_TRANSITIONS_FORCEDISABLED, &no_transitions, sizeof(no_transitions));
    ShowWindow(window, SW_HIDE);
    DwmFlush();
}

void show_in_front(HWND window) {
    // Transitions are still disabled here, so the window appears without an animation; they come
    // back only afterwards.
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    const BOOL no_transitions = FALSE;
    DwmSetWindowAttribute(window, DWMWA_TRANSITIONS_FORCEDISABLED, &no_transitions, sizeof(no_transitions));
}

}  // namespace zanfer::gui
