// The screen's geometry as a capture sees it: rectangles in the coordinates of the whole desktop (X11's root
// window, Windows' virtual screen), the monitors, the windows' frames, and which of them is under the pointer. Plain
// arithmetic, the same for every system.
#pragma once

#include <optional>
#include <vector>

namespace zanfer::platform {

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

// The pixels from (x, y) up to, but not including, (x + width, y + height).
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// The pixels both hold; empty when they meet nowhere.
Rect intersection(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect bounding_box(const Rect& a, const Rect& b);
Rect bounding_box(const std::vector<Rect>& rects);

// The monitor `p` is on; else the one nearest to it (a pointer in a gap between monitors of different sizes); else,
// with no monitor at all, nothing.
std::optional<Rect> monitor_at(const std::vector<Rect>& monitors, Point p);

// The topmost of the windows' frames, listed topmost first, that holds `p`.
std::optional<Rect> window_at(const std::vector<Rect>& frames_top_first, Point p);

// How far a window's frame reaches beyond its own area on each side: the window manager's decorations
// (_NET_FRAME_EXTENTS), or, negative, the invisible margin a window draws its own shadow in (_GTK_FRAME_EXTENTS).
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The frame as the desktop draws it: the window's area grown by the decorations and shrunk by the shadow's margin.
Rect frame_of(const Rect& window, const FrameExtents& decorations, const FrameExtents& shadow = {});

}  // namespace zanfer::platform
