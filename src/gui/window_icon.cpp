/*
 * Decodes the PNG embedded in the program into RGBA pixels with stb_image. On failure the reason
 * goes to `error` and `icon` keeps its former contents.
 */
#include "gui/window_icon.h"

#include <climits>
#include <cstdint>

#include "embedded/zanfer_window_icon_png.h"

// Only the PNG decoder: the icon is the one image the program reads.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace zanfer::gui {

bool decode_icon(const unsigned char* data, std::size_t size, WindowIcon& icon, std::string& error) {
    // The decoder takes its length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "image too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks for four channels whatever the PNG holds, which the byte count below
    // relies on: 32 x 32 pixels give 4096 bytes.
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        error = reason != nullptr ? reason : "unknown decoder failure";
        return false;
    }
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    icon.width = width;
    icon.height = height;
    icon.rgba.assign(pixels, pixels + bytes);
    stbi_image_free(pixels);
    return true;
}

bool load_window_icon(WindowIcon& icon, std::string& error) {
    return decode_icon(zanfer_window_icon_png, zanfer_window_icon_png_size, icon, error);
}

}  // namespace zanfer::gui
