/*
 * Decides when to draw: pending settle frames come first, then the animation interval, counted
 * from the last frame_drawn.
 */
#include "gui/shell/frame_pacer.h"

namespace zanfer::gui {

std::optional<std::uint64_t> FramePacer::wait_ms(std::uint64_t now_ms) const {
    if (settle_frames_ > 0) {
        return 0;
    }
    if (!animate_) {
        return std::nullopt;
    }
    const std::uint64_t elapsed = now_ms - last_frame_ms_;
    // Last frame at 100: at 110 it returns 6, from 116 on 0.
    return elapsed >= ANIMATION_INTERVAL_MS ? 0 : ANIMATION_INTERVAL_MS - elapsed;
}

bool FramePacer::frame_due(std::uint64_t now_ms) const { return wait_ms(now_ms) == std::uint64_t{0}; }

void FramePacer::frame_started() {
    // Counted before drawing, so a changed() during the frame keeps its full three.
    if (settle_frames_ > 0) {
        --settle_frames_;
    }
}

void FramePacer::frame_drawn(bool animate, std::uint64_t now_ms) {
    animate_ = animate;
    last_frame_ms_ = now_ms;
}

}  // namespace zanfer::gui
