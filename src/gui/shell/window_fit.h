// Where the window opens and how small it may get, fitted to the screen's work area (the screen less its panels
// and task bar): at 200 % on a 1920 × 1080 screen, 1100 × 640 points would not fit. Pure, so both shells share the
// rules and the tests check them without a display.
#pragma once

namespace zanfer::gui {

// A rectangle on the desktop, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// What the window manager puts around the window's inner area (title bar and borders), in pixels; all 0 where it is
// not known yet.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowFit {
    ScreenRect inner;  // the inner area's place and size
    int min_width = 0;
    int min_height = 0;
    bool operator==(const WindowFit&) const = default;
};

// Whether the inner area `inner`, with `frame` around it, lies inside `work_area`.
bool lies_inside(const ScreenRect& inner, const FrameExtents& frame, const ScreenRect& work_area);

// The wanted inner size and minimum (already scaled to pixels) made to fit `work_area` with the frame around them:
// each side at most what the work area leaves, the minimum never above the size, and neither below 1. The window is
// centred in the work area, its frame inside it.
WindowFit fit_window(int width, int height, int min_width, int min_height, const ScreenRect& work_area,
                     const FrameExtents& frame);

}  // namespace zanfer::gui
