// Pixels read off a screen, as the backends hand them to the PNG writer: 32 bits each, 0x00RRGGBB as a number in
// the machine's own byte order (X11's ZPixmap of a 24-bit TrueColor visual and Windows' 32-bit DIB section both
// hold them so), rows top first. The backends share the step from those pixels to the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/desktop/capture_geometry.h"
#include "platform/desktop/screen_capture.h"

namespace zanfer::platform {

// `height` rows of `width` pixels, each row `stride` pixels after the one above it.
struct ImageView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// The part of `image` that `rect` (in the image's own coordinates) covers; empty where it covers nothing.
ImageView crop(const ImageView& image, const Rect& rect);

// The picture as a PNG in a temporary file named by `now` (screenshot_name).
Capture save_screenshot(const ImageView& image, const std::tm& now);
// A PNG the desktop made, kept byte for byte in the same kind of file.
Capture save_screenshot_png(const std::string& png, const std::tm& now);

}  // namespace zanfer::platform
