// The part of the GUI context that other threads may use: asking the window to draw a new frame.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace zanfer::gui {

// Cheap to copy; safe to use from any thread, also after the window has closed (the request then does nothing,
// because the shell's wake-up function stays callable for as long as any handle exists).
class RepaintHandle {
  public:
    RepaintHandle() = default;  // requests go nowhere
    explicit RepaintHandle(std::function<void()> wake)
        : wake_(std::make_shared<const std::function<void()>>(std::move(wake))) {}

    void request_repaint() const {
        if (wake_ && *wake_) {
            (*wake_)();
        }
    }

  private:
    std::shared_ptr<const std::function<void()>> wake_;
};

}  // namespace zanfer::gui
