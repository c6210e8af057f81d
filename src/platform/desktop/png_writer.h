// Screen pixels as a PNG file: 8-bit RGB, no alpha and no colour chunks, so that a viewer shows exactly the screen's
// values. The encoder is libpng's; its filter and compression level are set for screen pictures (large flat areas,
// text, the same rows again and again), where they beat the library's defaults in both time and size.
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/screen_image.h"

namespace zanfer::platform {

// The PNG of `image`; nothing, with libpng's message in `error`, when it could not be made.
std::optional<std::string> png_of_screen(const ImageView& image, std::string& error);

}  // namespace zanfer::platform
