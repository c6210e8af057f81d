// A bitmap from another program's clipboard, as a packed DIB and as a BMP file: whatever comes back is a PNG that
// decodes to the size the header gave (unless the bitmap held a PNG itself, which passes through), and a bitmap
// refused for its size gives no PNG.
#include "fuzz/fuzz_check.h"
#include "platform/clipboard_formats.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// A PNG decoder of its own, kept private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

std::int64_t i32_at(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

void check(std::string_view dib, const std::optional<std::string>& png, const std::string& refusal) {
    FUZZ_CHECK(refusal.empty() || !png, refusal);
    if (!png) {
        return;
    }
    FUZZ_CHECK(png->starts_with("\x89PNG\r\n\x1a\n"), *png);
    if (i32_at(dib, 16) == 5) {
        return;  // a PNG held in the bitmap, as it came
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png->data()),
                                            static_cast<int>(png->size()), &width, &height, &channels, 0);
    FUZZ_CHECK(pixels != nullptr, *png);
    stbi_image_free(pixels);
    FUZZ_CHECK(width == i32_at(dib, 4) && height == std::llabs(i32_at(dib, 8)), *png);
    FUZZ_CHECK(channels == 3 || channels == 4, *png);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view dib(reinterpret_cast<const char*>(data), size);
    std::string refusal;
    const auto png = zanfer::platform::dib_to_png(dib, &refusal);
    if (dib.size() >= 40) {
        check(dib, png, refusal);
    }

    // A BMP file whose pixels start where the input's first four bytes say, the rest its DIB.
    if (dib.size() >= 44) {
        const std::string file = "BM" + std::string(8, '\0') + std::string(dib);
        std::string file_refusal;
        const auto file_png = zanfer::platform::bmp_to_png(file, &file_refusal);
        check(dib.substr(4), file_png, file_refusal);
    }
    return 0;
}
