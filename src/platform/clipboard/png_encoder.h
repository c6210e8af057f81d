// PNG files written from 8-bit RGB or RGBA pixels in memory, their rows filtered in the pixels' own block so that
// no second copy of the image is made on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zanfer::platform {

// The PNG of `height` rows of `width` pixels of `channels` bytes (3: RGB, 4: RGBA), top row first and tightly
// packed. The block is overwritten with the filtered rows, one byte longer each: it must have room for `height`
// bytes past the pixels. Nothing for an image too large for the compressor (2 GiB of filtered rows).
std::optional<std::string> png_of_pixels(std::uint8_t* pixels, std::size_t width, std::size_t height,
                                         unsigned channels);

}  // namespace zanfer::platform
