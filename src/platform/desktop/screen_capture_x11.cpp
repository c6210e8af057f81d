// A screenshot read from the X server's root window by this process: the monitor or the window straight away, a
// region through the overlay over the screen as it was read.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/clipboard/contents.h"
#include "platform/desktop/capture_geometry.h"
#include "platform/desktop/capture_sources.h"
#include "platform/desktop/screen_image.h"

// After the program's own headers: Xlib's macros must not reach them.
#include "platform/desktop/capture_display_x11.h"

namespace zanfer::platform {
namespace {

// An ImageView only points at its pixels, so `grab` has to live until the picture is saved.
Capture save_area(CaptureDisplay& display, const Rect& area) {
    std::string error;
    const auto grab = ScreenGrab::take(display, area, error);
    if (!grab) {
        return capture_failure(CaptureFailure::failed, error);
    }
    return save_screenshot(grab->view(), local_time_now());
}

}  // namespace

Capture capture_from_x11(CaptureMode mode, const CaptureOptions& options) {
    const auto display = CaptureDisplay::open();
    if (!display) {
        return capture_failure(CaptureFailure::no_screen);
    }
    // The wait comes before the layout is read, so the pointer, monitors and active window are
    // taken as they stand after it.
    if (options.settle.count() > 0) {
        std::this_thread::sleep_for(options.settle);
    }
    const DesktopLayout layout = desktop_layout(*display);
    switch (mode) {
        case CaptureMode::screen:
            return save_area(*display, intersection(*monitor_at(layout.monitors, layout.pointer), layout.screen));
        case CaptureMode::all_screens:
            return save_area(*display, intersection(bounding_box(layout.monitors), layout.screen));
        case CaptureMode::window: {
            const auto frame = active_window_frame(*display);
            // A window hanging off the screen keeps only the part on it: with a screen starting at
            // x 0, a frame at x -20 and 800 wide becomes x 0, 780 wide. No frame at all ends in
            // the same failure as one wholly outside.
            const Rect area = frame ? intersection(*frame, layout.screen) : Rect{};
            if (area.empty()) {
                return capture_failure(CaptureFailure::failed, "no window is active");
            }
            return save_area(*display, area);
        }
        case CaptureMode::region:
            break;
    }
    std::string error;
    const auto grab = ScreenGrab::take(*display, layout.screen, error);
    if (!grab) {
        return capture_failure(CaptureFailure::failed, error);
    }
    // The overlay runs over pixels already read, and the result is cut from those same pixels, so
    // the overlay itself cannot appear in it.
    const auto end = run_region_overlay(*display, grab->view(), layout, error);
    if (!end) {
        return capture_failure(CaptureFailure::failed, error);
    }
    // No `end` is an error; an end without a rectangle, or with an empty one, counts as cancelled.
    if (!end->taken || end->taken->empty()) {
        return capture_failure(CaptureFailure::cancelled);
    }
    // crop wants the image's own coordinates and nothing shifts the rectangle here, so it must
    // already count from the grab's top-left corner.
    return save_screenshot(crop(grab->view(), *end->taken), local_time_now());
}

}  // namespace zanfer::platform
