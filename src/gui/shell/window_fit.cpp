/*
 * Fits a window to a work area one axis at a time: the same arithmetic runs for the width and for
 * the height, and the two results are joined into one inner rectangle with its minimums.
 */
#include "gui/shell/window_fit.h"

#include <algorithm>

namespace zanfer::gui {
namespace {

struct Span {
    int start = 0;
    int size = 0;
    int minimum = 0;
};

// One axis: `room` pixels from `origin`, `before` and `after` of them taken by the frame.
Span fit_span(int wanted, int minimum, int origin, int room, int before, int after) {
    // At least 1 even when the frame takes all the room, since std::clamp needs its upper bound
    // not below its lower.
    const int most = std::max(1, room - before - after);
    Span span;
    span.size = std::clamp(wanted, 1, most);
    span.minimum = std::clamp(minimum, 1, span.size);
    const int outer = span.size + before + after;
    // With origin 0, room 1040, before 31, after 8 and 1280 wanted, size is 1001, outer 1040 and
    // start 31.
    span.start = origin + std::max(0, (room - outer) / 2) + before;
    return span;
}

}  // namespace

bool lies_inside(const ScreenRect& inner, const FrameExtents& frame, const ScreenRect& work_area) {
    return inner.x - frame.left >= work_area.x && inner.y - frame.top >= work_area.y &&
           inner.x + inner.width + frame.right <= work_area.x + work_area.width &&
           inner.y + inner.height + frame.bottom <= work_area.y + work_area.height;
}

WindowFit fit_window(int width, int height, int min_width, int min_height, const ScreenRect& work_area,
                     const FrameExtents& frame) {
    const Span across = fit_span(width, min_width, work_area.x, work_area.width, frame.left, frame.right);
    const Span down = fit_span(height, min_height, work_area.y, work_area.height, frame.top, frame.bottom);
    return {{across.start, down.start, across.size, down.size}, across.minimum, down.minimum};
}

}  // namespace zanfer::gui
