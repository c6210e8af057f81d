/*
 * Integer arithmetic on rectangles whose right and bottom edges lie just outside them, with no
 * state kept between calls. Emptiness is the shared signal for "no area": an overlap that fails
 * yields it, and the unions, the monitor search and the frame calculation each test for it before
 * using a rectangle.
 */
#include "platform/desktop/capture_geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zanfer::platform {

Rect intersection(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch share no pixel: x 0, width 10 beside x 10 gives right = left =
    // 10.
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

Rect bounding_box(const Rect& a, const Rect& b) {
    // Without this, an empty rectangle at (0, 0) would stretch the box to the origin; the list
    // overload starts from one.
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

Rect bounding_box(const std::vector<Rect>& rects) {
    Rect box;
    for (const Rect& rect : rects) {
        box = bounding_box(box, rect);
    }
    return box;
}

std::optional<Rect> monitor_at(const std::vector<Rect>& monitors, Point p) {
    std::optional<Rect> nearest;
    std::int64_t nearest_distance = std::numeric_limits<std::int64_t>::max();
    for (const Rect& monitor : monitors) {
        if (monitor.empty()) {
            continue;
        }
        if (monitor.contains(p)) {
            return monitor;
        }
        // 0 within the monitor's span, else the distance to its nearest pixel: x 0, width 1920 and
        // p.x 1925 give 1925 - 1919 = 6.
        const std::int64_t dx = std::max({monitor.x - p.x, 0, p.x - (monitor.x + monitor.width - 1)});
        const std::int64_t dy = std::max({monitor.y - p.y, 0, p.y - (monitor.y + monitor.height - 1)});
        const std::int64_t distance = dx * dx + dy * dy;
        // Strict, so the first listed of equally near monitors is kept.
        if (distance < nearest_distance) {
            nearest_distance = distance;
            nearest = monitor;
        }
    }
    return nearest;
}

std::optional<Rect> window_at(const std::vector<Rect>& frames_top_first, Point p) {
    for (const Rect& frame : frames_top_first) {
        if (frame.contains(p)) {
            return frame;
        }
    }
    return std::nullopt;
}

Rect frame_of(const Rect& window, const FrameExtents& decorations, const FrameExtents& shadow) {
    // Net growth of each side: without decorations, shadows of 26 left and right move x from 100
    // to 126 and narrow 800 to 748.
    const int left = decorations.left - shadow.left;
    const int right = decorations.right - shadow.right;
    const int top = decorations.top - shadow.top;
    const int bottom = decorations.bottom - shadow.bottom;
    Rect frame{window.x - left, window.y - top, window.width + left + right, window.height + top + bottom};
    // A shadow margin wider than the window is no margin of this window.
    return frame.empty() ? window : frame;
}

}  // namespace zanfer::platform
