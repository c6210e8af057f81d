// A screenshot made ready for upload: a region chosen on an overlay over every monitor, the monitor under the
// pointer, every monitor as one image, or the active window, written as a PNG to a private temporary file named
// screenshot-YYYYMMDD-HHMMSS.png. X11 reads the root window itself (screen_capture_x11.cpp); a Wayland session asks
// the desktop's screenshot portal (screen_capture_portal_xdg.cpp); Windows reads the virtual screen through GDI
// (screen_capture_win32.cpp). The pixels are the screen's, unscaled and unconverted; the pointer is not drawn in.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/temporary_file.h"

namespace zanfer::platform {

enum class CaptureMode {
    region,       // the overlay: a drag, a click on a window, or Enter for the monitor
    screen,       // the monitor under the pointer
    window,       // the active window, in its frame
    all_screens,  // every monitor, as one image
};

// Why nothing was captured. Each face words it in its own language.
enum class CaptureFailure {
    none,
    cancelled,  // the user cancelled (Esc, a right click, the portal's own dialog)
    refused,    // the desktop's portal refused to take the picture
    no_portal,  // a Wayland session whose desktop offers no screenshot portal
    no_screen,  // no display to capture
    too_large,  // the desktop's portal made a picture larger than `max_bytes`: `name` is what it would have been
    failed,     // anything else: `message` says what, in the system's words
};

struct CaptureOptions {
    // Waited before the screen is read: the time a window that has just hidden itself takes to leave the
    // screen, and the windows under it to draw themselves again.
    std::chrono::milliseconds settle{0};
    // The most a picture the desktop's portal hands over may take; one larger is refused as too large.
    std::uint64_t max_bytes = 1024ULL * 1024ULL * 1024ULL;
};

struct Capture {
    std::shared_ptr<const TemporaryFile> file;  // the PNG, removed with its folder when the last holder lets go
    CaptureFailure failure = CaptureFailure::none;
    std::string message;  // for `failed`: what went wrong, in the system's or the library's words
    std::string name;     // for `too_large`: the picture's name (screenshot_name), which its refusal shows

    bool ok() const { return file != nullptr; }
};

// Takes the picture; may take as long as the user takes on the overlay (region) or in the desktop's own dialog
// (a portal), so it runs off the window's thread.
Capture capture_screen(CaptureMode mode, const CaptureOptions& options = {});

// "screenshot-20250102-030405.png" for that local time.
std::string screenshot_name(const std::tm& local_time);

// Where a free desktop's picture comes from: the X server's root window, or the desktop's portal. A Wayland session
// (XDG_SESSION_TYPE says so, or WAYLAND_DISPLAY is set where no session type says X11) shows the X clients of its
// compatibility server alone on their root window, never the real screen: it goes through the portal.
enum class CaptureSource { x11, portal, none };
CaptureSource capture_source(std::string_view session_type, std::string_view wayland_display,
                             std::string_view x_display);

// The failure that says why nothing was captured.
inline Capture capture_failure(CaptureFailure failure, std::string message = {}) {
    return Capture{nullptr, failure, std::move(message), {}};
}

}  // namespace zanfer::platform
