// One window per user and display. The first run that opens the window claims it; a later run without files finds
// the claim, asks that window to come forward and ends, instead of stacking a second, empty window on the first.
// X11 and Wayland desktops: a lock and a socket of the user's own in XDG_RUNTIME_DIR, named for the display;
// Windows: a mutex in the session's namespace and a message-only window that the first run listens on.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer::platform {

// The requests of later runs to bring the window forward, between the claim's listener (any thread) and the
// window (which handles them on its own thread).
class RaiseRequests {
  public:
    // From now on each request calls `raise`, at once for one that came before any handler was set.
    void set_handler(std::function<void()> raise);
    // A later run asked for the window.
    void request();

  private:
    std::mutex mutex_;
    std::function<void()> raise_;
    bool pending_ = false;
};

struct WindowStart {
    bool forwarded = false;  // the run that holds the claim was asked to bring its window forward: nothing to do here
    // This run's claim, held until the process ends, when it opens the window; none when the system offers no claim
    // or it could not be had (the window then opens as any other).
    std::shared_ptr<RaiseRequests> requests;
};

// Claims the window for this user and display, or asks the run that holds the claim to bring its window forward.
// A run that finds the claim held but its holder silent for a few seconds (still starting, or hung) opens its own.
WindowStart claim_window();

// The name of a display's claim: "window-" and the X display without its screen (DISPLAY ":0.0" and ":0" are one
// display), or "window-wayland-" and WAYLAND_DISPLAY where there is no X display; every byte but letters, digits,
// "." and "-" as "%XX". Nothing without either.
std::optional<std::string> window_claim_name(std::string_view x_display, std::string_view wayland_display);

}  // namespace zanfer::platform
