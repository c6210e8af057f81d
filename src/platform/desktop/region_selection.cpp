#include "platform/desktop/region_selection.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zanfer::platform {

RegionSelection::RegionSelection(Rect screen, std::vector<Rect> monitors, std::vector<Rect> frames_top_first,
                                 Point pointer)
    : screen_(screen), monitors_(std::move(monitors)), frames_(std::move(frames_top_first)) {
    // Each window's frame as far as it is on the desktop: a window half off the screen gives its visible half.
    for (Rect& frame : frames_) {
        frame = intersection(frame, screen_);
    }
    std::erase_if(frames_, [](const Rect& frame) { return frame.empty(); });
    if (monitors_.empty()) {
        monitors_.push_back(screen_);
    }
    pointer_ = clamped(pointer);
}

Point RegionSelection::clamped(Point p) const {
    if (screen_.empty()) {
        return p;
    }
    return {std::clamp(p.x, screen_.x, screen_.x + screen_.width - 1),
            std::clamp(p.y, screen_.y, screen_.y + screen_.height - 1)};
}

void RegionSelection::pointer_moved(Point p) {
    pointer_ = clamped(p);
    if (anchor_ && !dragging_) {
        dragging_ =
            std::abs(pointer_.x - anchor_->x) > DRAG_THRESHOLD || std::abs(pointer_.y - anchor_->y) > DRAG_THRESHOLD;
    }
}

void RegionSelection::left_pressed(Point p) {
    pointer_ = clamped(p);
    anchor_ = pointer_;
    dragging_ = false;
}

std::optional<SelectionEnd> RegionSelection::left_released(Point p) {
    if (!anchor_) {
        return std::nullopt;  // pressed before the overlay took the pointer
    }
    pointer_moved(p);
    const Rect taken = dragging_ ? dragged() : under_pointer();
    anchor_.reset();
    dragging_ = false;
    return SelectionEnd{taken};
}

std::optional<SelectionEnd> RegionSelection::right_pressed() { return SelectionEnd{}; }

std::optional<SelectionEnd> RegionSelection::key_pressed(SelectionKey key, bool shift) {
    const int step = shift ? 10 : 1;
    Point p = pointer_;
    switch (key) {
        case SelectionKey::escape:
            return SelectionEnd{};
        case SelectionKey::enter:
            // During a drag Enter takes what is dragged; before one, the whole monitor.
            return SelectionEnd{dragging_ ? dragged() : hint_monitor()};
        case SelectionKey::left:
            p.x -= step;
            break;
        case SelectionKey::right:
            p.x += step;
            break;
        case SelectionKey::up:
            p.y -= step;
            break;
        case SelectionKey::down:
            p.y += step;
            break;
    }
    pointer_moved(p);
    return std::nullopt;
}

Rect RegionSelection::dragged() const {
    if (!anchor_) {
        return {};
    }
    // The pointer's pixel is the far corner's: a drag from (10, 10) to (19, 19) takes 10 × 10 pixels, so a drag
    // across a picture from its first pixel to its last takes the picture.
    const int left = std::min(anchor_->x, pointer_.x);
    const int top = std::min(anchor_->y, pointer_.y);
    const int right = std::max(anchor_->x, pointer_.x) + 1;
    const int bottom = std::max(anchor_->y, pointer_.y) + 1;
    return intersection({left, top, right - left, bottom - top}, screen_);
}

Rect RegionSelection::under_pointer() const {
    if (const auto frame = window_at(frames_, pointer_)) {
        return *frame;
    }
    return hint_monitor();
}

Rect RegionSelection::highlighted() const {
    if (dragging_) {
        return dragged();
    }
    // Over the bare desktop nothing is lit (a click there takes the monitor): a monitor lit whole would look as if
    // the overlay were not there.
    return window_at(frames_, pointer_).value_or(Rect{});
}

Rect RegionSelection::hint_monitor() const {
    const auto monitor = monitor_at(monitors_, pointer_);
    return monitor ? intersection(*monitor, screen_) : screen_;
}

std::string size_label(const Rect& rect) { return std::to_string(rect.width) + " × " + std::to_string(rect.height); }

OverlayLabels place_labels(const RegionSelection& selection, const Rect& screen, Point size_extent, Point hint_extent) {
    constexpr int GAP = 4;
    constexpr int HINT_MARGIN = 12;
    const Rect bright = selection.highlighted();
    Rect size{bright.x, bright.y + bright.height + GAP, size_extent.x, size_extent.y};
    if (bright.empty()) {
        size = {};
    } else if (size.y + size.height > screen.y + screen.height) {
        size.x = bright.x + GAP;
        size.y = std::max(bright.y + GAP, bright.y + bright.height - size.height - GAP);
    }
    const Rect monitor = selection.hint_monitor();
    const Rect hint{monitor.x + std::max(0, (monitor.width - hint_extent.x) / 2), monitor.y + HINT_MARGIN,
                    hint_extent.x, hint_extent.y};
    return {size, hint};
}

Rect overlay_damage(const Rect& before_drawn, const Rect& bright, const OverlayLabels& labels, const Rect& screen) {
    const Rect border = bright.empty() ? Rect{} : Rect{bright.x - 2, bright.y - 2, bright.width + 4, bright.height + 4};
    const Rect now = bounding_box({intersection(border, screen), labels.size, labels.hint});
    return intersection(bounding_box(before_drawn, now), screen);
}

}  // namespace zanfer::platform
