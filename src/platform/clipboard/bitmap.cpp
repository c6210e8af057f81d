// Bitmaps made into PNG (formats.h). The header is read here, and the bitmap held to the caps, before
// anything is decoded; stb_image's BMP reader decodes the pixels from a header made here out of what was read, so
// the two never disagree on what a bitmap is. Read here, as stb_image does not: a PNG held in a bitmap, four bit
// fields after a plain info header, masks repeated after a V4 or V5 header, and an alpha that is all 0.
#include "platform/clipboard/formats.h"
#include "platform/clipboard/png_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

// Only the BMP reader. Every block it hands out has room for a byte more a row (a side is at most 65536 pixels):
// png_of_pixels writes its filtered rows in the image's own block.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65536
#define STBI_MALLOC(size) malloc((size) + STBI_MAX_DIMENSIONS)
#define STBI_REALLOC(block, size) realloc((block), (size) + STBI_MAX_DIMENSIONS)
#define STBI_FREE(block) free(block)
#include <stb/stb_image.h>

namespace zanfer::platform {
namespace {

static_assert(MAX_BITMAP_SIDE == STBI_MAX_DIMENSIONS);

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_PNG = 5;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;
constexpr std::size_t INFO_HEADER_SIZE = 40;
constexpr std::size_t V4_HEADER_SIZE = 108;
constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::string_view PNG_MAGIC = "\x89PNG\r\n\x1a\n";

std::uint32_t u32(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    }
    return value;
}

std::uint16_t u16(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                      (static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 8U));
}

void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFFU);
    out += static_cast<char>((value >> 8U) & 0xFFU);
}

void put32(std::string& out, std::uint32_t value) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFFU);
    }
}

// A mask of more than 8 bits keeps its 8 highest: stb_image takes no more, and a channel's lower bits would be
// dropped on the way to 8 bits anyway.
std::uint32_t eight_bits_of(std::uint32_t mask) {
    const int bits = std::popcount(mask);
    if (bits <= 8) {
        return mask;
    }
    for (int i = 0; i < bits - 8; ++i) {
        mask &= mask - 1;  // the lowest set bit goes
    }
    return mask;
}

struct Layout {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows top-down
    std::uint64_t rows = 0;
    unsigned bits = 0;
    bool bit_fields = false;               // 16 and 32 bits: channels by mask
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    std::string_view palette;              // 4 bytes a colour, as many as the bitmap has
    std::uint64_t stride = 0;
    std::size_t pixels_at = 0;  // where the pixels start when the DIB is packed
};

enum class Verdict { readable, unreadable, too_large };

// The header's description of the pixels; unreadable for a kind this reader does not take, too large past the caps.
Verdict read_layout(std::string_view dib, Layout& layout) {
    if (dib.size() < INFO_HEADER_SIZE) {
        return Verdict::unreadable;
    }
    const std::size_t header_size = u32(dib, 0);
    if (header_size < INFO_HEADER_SIZE || header_size > dib.size()) {
        return Verdict::unreadable;
    }
    layout.width = static_cast<std::int32_t>(u32(dib, 4));
    layout.height = static_cast<std::int32_t>(u32(dib, 8));
    layout.rows = layout.height < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(layout.height))
                                    : static_cast<std::uint64_t>(layout.height);
    layout.bits = u16(dib, 14);
    const std::uint32_t compression = u32(dib, 16);
    const std::uint32_t colours_used = u32(dib, 32);
    if (layout.width <= 0 || layout.rows == 0) {
        return Verdict::unreadable;
    }

    std::size_t masks_size = 0;
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        if (layout.bits != 16 && layout.bits != 32) {
            return Verdict::unreadable;
        }
        layout.bit_fields = true;
        const std::size_t count = compression == BI_ALPHABITFIELDS ? 4 : 3;
        // Either way the masks start at the 41st byte: after a plain info header, inside the later headers.
        const bool after_header = header_size == INFO_HEADER_SIZE;
        masks_size = after_header ? count * 4 : 0;
        const std::size_t held = after_header ? count : std::min<std::size_t>((header_size - INFO_HEADER_SIZE) / 4, 4);
        if (INFO_HEADER_SIZE + held * 4 > dib.size()) {
            return Verdict::unreadable;
        }
        for (std::size_t i = 0; i < held; ++i) {
            layout.masks[i] = u32(dib, INFO_HEADER_SIZE + i * 4);
        }
    } else if (compression == BI_RGB) {
        switch (layout.bits) {
            case 1:
            case 4:
            case 8:
            case 24:
                break;
            case 16:
                layout.bit_fields = true;
                layout.masks[0] = 0x7C00;
                layout.masks[1] = 0x03E0;
                layout.masks[2] = 0x001F;
                break;
            case 32:
                // The fourth byte is alpha for those who write it; an image whose alpha is all 0 has none.
                layout.bit_fields = true;
                layout.masks[0] = 0x00FF0000;
                layout.masks[1] = 0x0000FF00;
                layout.masks[2] = 0x000000FF;
                layout.masks[3] = 0xFF000000;
                break;
            default:
                return Verdict::unreadable;
        }
    } else {
        return Verdict::unreadable;  // run-length encoded or JPEG: not from a clipboard in practice
    }
    // stb_image reads no channel without a mask.
    if (layout.bit_fields && (layout.masks[0] == 0 || layout.masks[1] == 0 || layout.masks[2] == 0)) {
        return Verdict::unreadable;
    }

    // The caps go by the header alone, before anything is allocated.
    if (static_cast<std::uint64_t>(layout.width) > MAX_BITMAP_SIDE || layout.rows > MAX_BITMAP_SIDE ||
        static_cast<std::uint64_t>(layout.width) * layout.rows > MAX_BITMAP_PIXELS) {
        return Verdict::too_large;
    }

    // Beyond 8 bits a pixel the table is an optional list of colours to prefer: skipped.
    std::size_t palette_size = colours_used;
    if (layout.bits <= 8) {
        const std::size_t full = std::size_t{1} << layout.bits;
        palette_size = palette_size == 0 ? full : std::min(palette_size, full);
    }
    const std::size_t palette_at = header_size + masks_size;
    if (palette_size > dib.size() / 4 || palette_at + palette_size * 4 > dib.size()) {
        return Verdict::unreadable;
    }
    if (layout.bits <= 8) {
        layout.palette = dib.substr(palette_at, palette_size * 4);
    }
    layout.pixels_at = palette_at + palette_size * 4;
    layout.stride = (static_cast<std::uint64_t>(layout.width) * layout.bits + 31) / 32 * 4;
    return Verdict::readable;
}

// What stb_image reads: the header made here, then the bitmap's own pixels where they lie.
struct BitmapStream {
    std::array<std::string_view, 2> parts;
    std::size_t part = 0;
    std::size_t at = 0;  // within the part

    static int read(void* user, char* data, int size) {
        auto& stream = *static_cast<BitmapStream*>(user);
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(size) && stream.part < 2) {
            const std::string_view rest = stream.parts[stream.part].substr(stream.at);
            const std::size_t n = std::min(rest.size(), static_cast<std::size_t>(size) - done);
            std::memcpy(data + done, rest.data(), n);
            done += n;
            stream.at += n;
            if (stream.at == stream.parts[stream.part].size()) {
                ++stream.part;
                stream.at = 0;
            }
        }
        return static_cast<int>(done);
    }

    static void skip(void* user, int count) {
        auto& stream = *static_cast<BitmapStream*>(user);
        std::size_t left = count > 0 ? static_cast<std::size_t>(count) : 0;
        while (left > 0 && stream.part < 2) {
            const std::size_t n = std::min(left, stream.parts[stream.part].size() - stream.at);
            left -= n;
            stream.at += n;
            if (stream.at == stream.parts[stream.part].size()) {
                ++stream.part;
                stream.at = 0;
            }
        }
    }

    static int at_end(void* user) { return static_cast<BitmapStream*>(user)->part >= 2 ? 1 : 0; }
};

// A BMP file's headers for stb_image, as plain as it reads them: a V4 header with the masks in it, then the whole
// colour table (colours the bitmap lacks are black, as stb_image would otherwise read what its stack held).
std::string stb_headers(const Layout& layout) {
    std::string colours(layout.palette);
    if (layout.bits <= 8) {
        colours.resize(std::size_t{4} << layout.bits, '\0');
    }
    std::string out = "BM";
    const std::size_t pixels_at = FILE_HEADER_SIZE + V4_HEADER_SIZE + colours.size();
    put32(out, static_cast<std::uint32_t>(pixels_at + layout.stride * layout.rows));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(pixels_at));
    put32(out, static_cast<std::uint32_t>(V4_HEADER_SIZE));
    put32(out, static_cast<std::uint32_t>(layout.width));
    put32(out, static_cast<std::uint32_t>(layout.height));
    put16(out, 1);
    put16(out, layout.bits);
    put32(out, layout.bit_fields ? BI_BITFIELDS : BI_RGB);
    out.resize(FILE_HEADER_SIZE + INFO_HEADER_SIZE, '\0');  // image size, resolution, colours: not read
    for (const std::uint32_t mask : layout.masks) {
        put32(out, layout.bit_fields ? eight_bits_of(mask) : 0);
    }
    out.resize(FILE_HEADER_SIZE + V4_HEADER_SIZE, '\0');  // colour space: not read
    return out + colours;
}

struct FreeImage {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// RGBA without alpha (all 255, or all 0: a bitmap whose writer left the fourth byte alone) becomes RGB in place,
// and its PNG a third smaller.
unsigned drop_unused_alpha(stbi_uc* pixels, std::size_t count) {
    bool all_opaque = true;
    bool all_clear = true;
    for (std::size_t i = 0; i < count; ++i) {
        all_opaque = all_opaque && pixels[i * 4 + 3] == 255;
        all_clear = all_clear && pixels[i * 4 + 3] == 0;
    }
    if (!all_opaque && !all_clear) {
        return 4;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::memmove(pixels + i * 3, pixels + i * 4, 3);
    }
    return 3;
}

std::optional<std::string> convert(std::string_view dib, std::optional<std::size_t> pixels_at, std::string* refusal) {
    if (dib.size() >= INFO_HEADER_SIZE && u32(dib, 16) == BI_PNG) {
        // The pixels are a PNG file already.
        const std::size_t at = pixels_at.value_or(u32(dib, 0));
        if (at <= dib.size() && dib.substr(at).starts_with(PNG_MAGIC)) {
            return std::string(dib.substr(at));
        }
        return std::nullopt;
    }
    Layout layout;
    const Verdict verdict = read_layout(dib, layout);
    if (verdict == Verdict::too_large && refusal != nullptr) {
        *refusal = "Bitmap of " + std::to_string(layout.width) + " x " + std::to_string(layout.rows) +
                   " pixels is too large to convert";
    }
    if (verdict != Verdict::readable) {
        return std::nullopt;
    }
    const std::uint64_t needed = layout.stride * layout.rows;
    std::size_t at = layout.pixels_at;
    if (pixels_at) {
        at = *pixels_at;
    } else if (layout.bit_fields && u32(dib, 0) > INFO_HEADER_SIZE && dib.size() >= at &&
               dib.size() - at == needed + 12) {
        // Some writers put the three masks after a V4 or V5 header too, as a plain info header has them.
        at += 12;
    }
    // Every kind taken is uncompressed, at most 8 pixels a byte: all its rows must be there. stb_image would read
    // zeros past the end instead of failing.
    if (at > dib.size() || dib.size() - at < needed) {
        return std::nullopt;
    }

    const std::string headers = stb_headers(layout);
    BitmapStream stream{{headers, dib.substr(at, static_cast<std::size_t>(needed))}};
    const stbi_io_callbacks callbacks{&BitmapStream::read, &BitmapStream::skip, &BitmapStream::at_end};
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, FreeImage> pixels(
        stbi_load_from_callbacks(&callbacks, &stream, &width, &height, &channels, 0));
    if (!pixels || width != layout.width || static_cast<std::uint64_t>(height) != layout.rows ||
        (channels != 3 && channels != 4)) {
        return std::nullopt;
    }
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const unsigned kept = channels == 4 ? drop_unused_alpha(pixels.get(), count) : 3;
    return png_of_pixels(pixels.get(), static_cast<std::size_t>(width), static_cast<std::size_t>(height), kept);
}

}  // namespace

std::optional<std::string> dib_to_png(std::string_view dib, std::string* refusal) {
    return convert(dib, std::nullopt, refusal);
}

std::optional<std::string> bmp_to_png(std::string_view bmp, std::string* refusal) {
    if (bmp.size() < FILE_HEADER_SIZE + INFO_HEADER_SIZE || !bmp.starts_with("BM")) {
        return std::nullopt;
    }
    const std::size_t pixels_at = u32(bmp, 10);
    if (pixels_at < FILE_HEADER_SIZE + INFO_HEADER_SIZE || pixels_at > bmp.size()) {
        return std::nullopt;
    }
    return convert(bmp.substr(FILE_HEADER_SIZE), pixels_at - FILE_HEADER_SIZE, refusal);
}

}  // namespace zanfer::platform
