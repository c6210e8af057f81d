// Bitmaps from another program's clipboard (a Windows DIB, a BMP file) made into PNG: from any bytes a PNG or
// nothing. A PNG made from pixels decodes to the width and height the bitmap's header gives, with an alpha channel
// only where the bitmap has one; a bitmap that holds a PNG gives bytes that at least start as one.
// The input is read both as a DIB and as a BMP file.
#include "fuzz/fuzz_check.h"
#include "platform/clipboard/formats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A decoder of its own for the PNG that comes out, kept private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
constexpr std::uint32_t HOLDS_PNG = 5;
constexpr std::size_t FILE_HEADER_SIZE = 14;

std::uint32_t le32(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    }
    return value;
}

// `dib` is the bitmap without a file header; `png` what was made of it.
void check_png(std::string_view dib, const std::optional<std::string>& png) {
    if (!png) {
        return;
    }
    FUZZ_CHECK(png->starts_with(PNG_SIGNATURE), *png);
    // Only a reader of the bitmap's header gets this far, so its first 40 bytes are there.
    FUZZ_CHECK(dib.size() >= 40, dib);
    if (le32(dib, 16) == HOLDS_PNG) {
        return;  // the PNG as the bitmap held it, whatever it is
    }
    const auto width = static_cast<std::int32_t>(le32(dib, 4));
    const auto height = static_cast<std::int32_t>(le32(dib, 8));
    const unsigned bits =
        static_cast<unsigned char>(dib[14]) | (static_cast<unsigned>(static_cast<unsigned char>(dib[15])) << 8U);
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png->data()),
                                            static_cast<int>(png->size()), &w, &h, &channels, 4);
    FUZZ_CHECK(pixels != nullptr, stbi_failure_reason());
    FUZZ_CHECK(w == width && static_cast<std::int64_t>(h) == (height < 0 ? -static_cast<std::int64_t>(height) : height),
               dib.substr(0, 40));
    FUZZ_CHECK(channels == 3 || channels == 4, dib.substr(0, 40));
    if (channels == 4) {
        // Alpha is written only for a bitmap that has it and only when some pixel is not opaque.
        FUZZ_CHECK(bits == 16 || bits == 32, dib.substr(0, 40));
        bool opaque = true;
        for (std::size_t i = 3; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; i += 4) {
            opaque = opaque && pixels[i] == 255;
        }
        FUZZ_CHECK(!opaque, dib.substr(0, 40));
    }
    stbi_image_free(pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string refusal;
    const auto png = zanfer::platform::dib_to_png(bytes, &refusal);
    FUZZ_CHECK(refusal.empty() || !png, refusal);  // a bitmap refused for its size gives no PNG
    check_png(bytes, png);
    if (bytes.size() >= FILE_HEADER_SIZE) {
        std::string file_refusal;
        const auto file_png = zanfer::platform::bmp_to_png(bytes, &file_refusal);
        FUZZ_CHECK(file_refusal.empty() || !file_png, file_refusal);
        check_png(bytes.substr(FILE_HEADER_SIZE), file_png);
    } else {
        FUZZ_CHECK(!zanfer::platform::bmp_to_png(bytes), bytes);
    }
    return 0;
}
