// What the X11 capture's files share: a connection of the capture's own whose errors come back as values, the
// screen read into memory, and the region overlay. Only the platform's _x11 files include this, after their other
// headers: Xlib's macros (None, Status, Bool...) must reach nothing else.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/capture_geometry.h"
#include "platform/desktop/region_selection.h"
#include "platform/desktop/screen_image.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace zanfer::platform {

// A connection to the X server of DISPLAY, used by the thread that opened it. Xlib reports a failed request to one
// handler for the whole process, which by default ends it (and the window's toolkit swaps it at times): a window
// that closes while it is looked at, a shared-memory segment a remote server cannot reach. This connection's
// errors never reach that handler: they are kept, for its owner to ask about.
class CaptureDisplay {
  public:
    // Nothing when no X server can be reached.
    static std::unique_ptr<CaptureDisplay> open();
    CaptureDisplay(const CaptureDisplay&) = delete;
    CaptureDisplay& operator=(const CaptureDisplay&) = delete;
    CaptureDisplay(CaptureDisplay&&) = delete;
    CaptureDisplay& operator=(CaptureDisplay&&) = delete;
    ~CaptureDisplay();

    Display* get() const { return display_; }
    // Waits for the server to have handled every request sent, then says whether any of them failed since the last
    // call, and forgets it.
    bool requests_failed();

  private:
    explicit CaptureDisplay(Display* display) : display_(display) {}
    Display* display_;
};

// A part of the root window read into memory: through a shared-memory segment (MIT-SHM) where the server offers
// one this client can attach, else through the connection (XGetImage).
class ScreenGrab {
  public:
    // Nothing, with the reason in `error`, when the server refuses.
    static std::unique_ptr<ScreenGrab> take(CaptureDisplay& display, const Rect& area, std::string& error);
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;
    ScreenGrab(ScreenGrab&&) = delete;
    ScreenGrab& operator=(ScreenGrab&&) = delete;
    ~ScreenGrab();

    // The pixels as 0x00RRGGBB, the area's top-left pixel first.
    ImageView view() const { return view_; }

  private:
    ScreenGrab() = default;
    XImage* image_ = nullptr;
    Display* display_ = nullptr;
    XShmSegmentInfo segment_{};
    bool attached_ = false;            // the segment is the server's too, until detached
    std::vector<std::uint32_t> copy_;  // the pixels made into 0x00RRGGBB, for a visual that holds them otherwise
    ImageView view_;
};

// The desktop as the overlay needs it: its whole area, the monitors and the windows' frames, topmost first.
struct DesktopLayout {
    Rect screen;
    std::vector<Rect> monitors;
    std::vector<Rect> frames_top_first;
    Point pointer;
};
DesktopLayout desktop_layout(CaptureDisplay& display);
// The frame of the window the window manager calls active (_NET_ACTIVE_WINDOW), as the desktop draws it.
std::optional<Rect> active_window_frame(CaptureDisplay& display);

// The overlay over the whole screen, showing `screen` (the root window as it was read, dimmed, the selection bright)
// until the user has chosen. Nothing, with the reason in `error`, when it could not open or take the keyboard
// and the pointer.
std::optional<SelectionEnd> run_region_overlay(CaptureDisplay& display, const ImageView& screen,
                                               const DesktopLayout& layout, std::string& error);

}  // namespace zanfer::platform
