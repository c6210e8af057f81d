// When the window's loop draws a frame: a few frames after anything that may change the picture (so the
// layout settles), one every ANIMATION_INTERVAL_MS while something animates, otherwise none until an event
// arrives. Plain logic over a millisecond clock the shell supplies.
#pragma once

#include <cstdint>
#include <optional>

namespace zanfer::gui {

class FramePacer {
  public:
    // ImGui updates hover and active states, and sizes auto-sized windows, one frame after the input that caused
    // them.
    static constexpr int SETTLE_FRAMES = 3;
    static constexpr std::uint64_t ANIMATION_INTERVAL_MS = 16;  // about 60 frames a second

    // Something happened that may change what the window shows.
    void changed() { settle_frames_ = SETTLE_FRAMES; }

    // How long the loop may wait for an event before a frame is due: 0 when one is due, the rest of the animation
    // interval while something animates; nothing at rest, when only an event (input, a repaint request) brings
    // the next frame. A window at rest wakes for nothing else: no timer runs down a laptop's battery.
    std::optional<std::uint64_t> wait_ms(std::uint64_t now_ms) const;
    bool frame_due(std::uint64_t now_ms) const;

    // Called as a frame begins, and when it has been drawn with whether it asked for another.
    void frame_started();
    void frame_drawn(bool animate, std::uint64_t now_ms);

  private:
    int settle_frames_ = SETTLE_FRAMES;  // the first frames lay the window out
    bool animate_ = false;
    std::uint64_t last_frame_ms_ = 0;
};

}  // namespace zanfer::gui
