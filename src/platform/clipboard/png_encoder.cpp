#include "platform/clipboard/png_encoder.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// Only its compressor: the rows are filtered here. GCC 12 at -O3 sees null dereferences in it that cannot happen (it
// checks every allocation); the warning is the library's, not ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace zanfer::platform {
namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
constexpr int COMPRESSION_QUALITY = 8;  // stb_image_write's own choice for PNG

constexpr std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1U) : c >> 1U;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CRC_TABLE = crc_table();

std::uint32_t crc32_of(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        c = CRC_TABLE[(c ^ static_cast<unsigned char>(byte)) & 0xFFU] ^ (c >> 8U);
    }
    return c ^ 0xFFFFFFFFU;
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU);
    }
}

void put_chunk(std::string& png, std::string_view type, std::string_view data) {
    put_u32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png += type;
    png += data;
    put_u32(png, crc32_of(std::string_view(png).substr(start)));
}

std::uint8_t paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left);
    const int to_up = std::abs(estimate - up);
    const int to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

template <int FILTER>
int prediction(int left, int up, int up_left) {
    if constexpr (FILTER == 1) {
        return left;
    } else if constexpr (FILTER == 2) {
        return up;
    } else if constexpr (FILTER == 3) {
        return (left + up) / 2;
    } else if constexpr (FILTER == 4) {
        return paeth(left, up, up_left);
    } else {
        return 0;
    }
}

// One of PNG's five filters over a row, and the sum of its bytes taken as signed: the smallest sum is usually the
// row that compresses best.
template <int FILTER>
unsigned long filtered(const std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::size_t step,
                       std::uint8_t* out) {
    unsigned long sum = 0;
    const auto put = [&](std::size_t i, int left, int up_left) {
        out[i] = static_cast<std::uint8_t>(row[i] - prediction<FILTER>(left, above[i], up_left));
        sum += static_cast<unsigned long>(std::abs(static_cast<int>(static_cast<std::int8_t>(out[i]))));
    };
    for (std::size_t i = 0; i < step && i < size; ++i) {
        put(i, 0, 0);
    }
    for (std::size_t i = step; i < size; ++i) {
        put(i, row[i - step], above[i - step]);
    }
    return sum;
}

using Filter = unsigned long (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::size_t, std::uint8_t*);
constexpr std::array<Filter, 5> FILTERS = {&filtered<0>, &filtered<1>, &filtered<2>, &filtered<3>, &filtered<4>};

struct FreeBlock {
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): stb_image_write's block is malloc's
    void operator()(unsigned char* block) const { std::free(block); }
};

}  // namespace

std::optional<std::string> png_of_pixels(std::uint8_t* pixels, std::size_t width, std::size_t height,
                                         unsigned channels) {
    const std::size_t row_size = width * channels;
    const std::size_t filtered_size = (row_size + 1) * height;
    if (width == 0 || height == 0 || filtered_size > INT_MAX || width > UINT32_MAX || height > UINT32_MAX) {
        return std::nullopt;
    }
    // From the bottom up: row y's filtered bytes go to where rows y and y + 1 lay and are done with, while row y - 1,
    // which the filters read, still lies unchanged below y's new place.
    std::vector<std::uint8_t> zero_row(row_size, 0);
    std::vector<std::uint8_t> best(row_size);
    std::vector<std::uint8_t> trial(row_size);
    for (std::size_t y = height; y-- > 0;) {
        const std::uint8_t* row = pixels + y * row_size;
        const std::uint8_t* above = y == 0 ? zero_row.data() : pixels + (y - 1) * row_size;
        std::size_t best_filter = 0;
        unsigned long best_sum = FILTERS[0](row, above, row_size, channels, best.data());
        for (std::size_t filter = 1; filter < FILTERS.size(); ++filter) {
            const unsigned long sum = FILTERS[filter](row, above, row_size, channels, trial.data());
            if (sum < best_sum) {
                best_sum = sum;
                best_filter = filter;
                best.swap(trial);
            }
        }
        std::uint8_t* out = pixels + y * (row_size + 1);
        out[0] = static_cast<std::uint8_t>(best_filter);
        std::memcpy(out + 1, best.data(), row_size);
    }

    int compressed_size = 0;
    const std::unique_ptr<unsigned char, FreeBlock> compressed(
        stbi_zlib_compress(pixels, static_cast<int>(filtered_size), &compressed_size, COMPRESSION_QUALITY));
    if (!compressed || compressed_size < 0) {
        return std::nullopt;
    }
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header += {8, static_cast<char>(channels == 4 ? 6 : 2), 0, 0, 0};  // 8 bits, RGBA or RGB, no interlace
    std::string png;
    constexpr std::size_t CHUNK_FRAME = 12;  // a chunk's length, type and CRC
    png.reserve(PNG_SIGNATURE.size() + 3 * CHUNK_FRAME + header.size() + static_cast<std::size_t>(compressed_size));
    png += PNG_SIGNATURE;
    put_chunk(png, "IHDR", header);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the compressor's bytes are unsigned char
    const std::string_view idat(reinterpret_cast<const char*>(compressed.get()),
                                static_cast<std::size_t>(compressed_size));
    put_chunk(png, "IDAT", idat);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace zanfer::platform
