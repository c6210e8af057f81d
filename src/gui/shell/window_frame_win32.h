// The Win32 window's frame and place on the screen: the monitor's work area, what a window style puts around the
// client area, the first size and place fitted to the work area (window_fit.h), in pixels; and the window taken
// off the screen for a screenshot and brought back.
#pragma once

#include "gui/shell/windows_header_win32.h"

#include <optional>

#include "gui/shell/window_fit.h"

namespace zanfer::gui {

// The monitor's work area: the screen less the task bar and docked bars; nothing where Windows does not tell.
std::optional<ScreenRect> work_area(HMONITOR monitor);

// What `style` puts around a window's client area.
FrameExtents frame_extents(DWORD style);

// The outer size of a window of `style` whose client area has the given size.
SIZE outer_size(DWORD style, int client_width, int client_height);

// Where a window of `style` opens on `monitor`, with the client size and minimum it is given: the wanted ones
// fitted to the work area and centred in it, or as wanted at CW_USEDEFAULT where the work area is not known.
struct FirstPlacement {
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int client_width = 0;
    int client_height = 0;
    int min_client_width = 0;
    int min_client_height = 0;
};
FirstPlacement first_placement(HMONITOR monitor, DWORD style, int client_width, int client_height, int min_client_width,
                               int min_client_height);

// The minimum client size within the work area of `monitor`, as the window's minimum at a new scale.
SIZE fitted_minimum(HMONITOR monitor, DWORD style, int min_client_width, int min_client_height);

// Hides `window` at once rather than faded out by DWM over its animation; DWM has composed the screen without it
// once this returns. The process may then take the foreground for what it shows next (the overlay, and the keys).
void hide_at_once(HWND window);

// Shows `window` again, in front, with DWM's transitions back.
void show_in_front(HWND window);

}  // namespace zanfer::gui
