/*
 * Decodes a PNG in memory into tightly packed 8-bit RGBA and scales such images to a square. The
 * embedded icon takes the same path as other bytes, and the pixels are copied so that the result
 * owns them. The stb implementations are compiled here, so defining their macros in another source
 * file as well would clash at link time.
 */
#include "gui/shell/window_icon.h"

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

#define STB_IMAGE_RESIZE_IMPLEMENTATION
// Read by the header below, so it must be defined before the include.
#define STBIR_DEFAULT_FILTER_DOWNSAMPLE STBIR_FILTER_BOX
#include <stb/stb_image_resize.h>

namespace zanfer::gui {

bool decode_icon(const unsigned char* data, std::size_t size, WindowIcon& icon, std::string& error) {
    // The decoder takes the length as an int, so a larger size would be changed by the cast.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "image too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file stores, which is why the byte count below uses 4
    // and not `channels`.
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
    return decode_icon(&zanfer_window_icon_png[0], zanfer_window_icon_png_size, icon, error);
}

WindowIcon resized_icon(const WindowIcon& icon, int side) {
    const auto expected = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
    // In these cases the caller gets a copy at the old size, so it must read the result's width
    // and height.
    if (side <= 0 || icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != expected ||
        (icon.width == side && icon.height == side)) {
        return icon;
    }
    WindowIcon sized;
    sized.width = side;
    sized.height = side;
    sized.rgba.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    constexpr int CHANNELS = 4;
    constexpr int ALPHA_CHANNEL = 3;
    // The zero strides mean tightly packed rows. Naming the alpha channel makes the filter weight
    // colours by opacity, so transparent pixels don't tint the edges.
    if (stbir_resize_uint8_srgb(icon.rgba.data(), icon.width, icon.height, 0, sized.rgba.data(), side, side, 0,
                                CHANNELS, ALPHA_CHANNEL, 0) == 0) {
        return icon;
    }
    return sized;
}

}  // namespace zanfer::gui
