// The window icon: the PNG built into the executable, decoded to RGBA pixels at every start.
#pragma once

#include <cstddef>
#include <string>

#include "gui/shell/shell.h"

namespace zanfer::gui {

// Decodes a PNG (or any image stb_image reads) to 8-bit RGBA. False with the decoder's reason in `error`.
bool decode_icon(const unsigned char* data, std::size_t size, WindowIcon& icon, std::string& error);

// The embedded window icon, decoded.
bool load_window_icon(WindowIcon& icon, std::string& error);

// The icon scaled to `side` × `side` pixels with an area filter that weighs colours by their opacity, for systems
// that want icons at their own sizes. The icon unchanged when it is empty or `side` is not positive.
WindowIcon resized_icon(const WindowIcon& icon, int side);

}  // namespace zanfer::gui
