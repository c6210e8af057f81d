// The free desktops' two sources of a screenshot, which screen_capture_xdg.cpp chooses between.
#pragma once

#include "platform/desktop/screen_capture.h"

namespace zanfer::platform {

// The X server's root window, read by this process (screen_capture_x11.cpp).
Capture capture_from_x11(CaptureMode mode, const CaptureOptions& options);
// The desktop's screenshot portal over D-Bus (screen_capture_portal_xdg.cpp).
Capture capture_from_portal(CaptureMode mode, const CaptureOptions& options);

}  // namespace zanfer::platform
