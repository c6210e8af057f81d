// A free desktop's screenshot: from the X server where the session is X11's, from the desktop's portal where it is
// Wayland's.
#include <cstdlib>
#include <string_view>

#include "platform/desktop/capture_sources.h"
#include "platform/desktop/screen_capture.h"

namespace zanfer::platform {
namespace {

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

Capture capture_screen(CaptureMode mode, const CaptureOptions& options) {
    switch (capture_source(variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"), variable("DISPLAY"))) {
        case CaptureSource::x11:
            return capture_from_x11(mode, options);
        case CaptureSource::portal:
            return capture_from_portal(mode, options);
        case CaptureSource::none:
            break;
    }
    return capture_failure(CaptureFailure::no_screen);
}

}  // namespace zanfer::platform
