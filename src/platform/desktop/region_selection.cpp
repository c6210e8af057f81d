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
        dragging_ = std::abs(pointer_.x - anchor_->x) > DRAG_THRESHOLD || std::abs(pointer_.y - anchor_->y) > DRAG_THRESHOLD;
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
    if (anchor_) {
        return dragging_ ? dragged() : under_pointer();
    }
    return under_pointer();
}

Rect RegionSelection::hint_monitor() const {
    const auto monitor = monitor_at(monitors_, pointer_);
    return monitor ? intersection(*monitor, screen_) : screen_;
}

std::string size_label(const Rect& rect) {
    return std::to_string(rect.width) + " × " + std::to_string(rect.height);
}

}  // namespace zanfer::platform
