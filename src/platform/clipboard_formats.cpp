/*
 * Turns the text and bitmap data that programs leave on a clipboard into local file paths and PNG
 * bytes. The text parsers differ only in the heading they expect; past it, lines go one by one
 * through the same URI check, and those that name no local file are dropped. Both bitmap entry
 * points end in one conversion: the header is checked and reduced to a layout, the pixels are
 * expanded to RGBA with the top row first, and the result is encoded as PNG. Input that cannot be
 * used gives an empty optional or an empty list. No state is kept between calls.
 */
#include "platform/clipboard_formats.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Only the PNG writer, to memory. GCC 12 at -O3 sees null dereferences in its encoder that cannot happen (it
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

// --- URIs ---

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Doubles as the "not a hex digit" answer that percent_decoded tests for before it combines
    // two digits.
    return -1;
}

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure both digits exist before they are read: in "%41" at the end of a
        // text, i + 2 is the last index, while "%4" is copied as it stands. The digits 4 and 1
        // give 4 * 16 + 1 = 65, "A".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Folds ASCII letters only, so the locale has no say. The sizes are compared first because
// std::equal reads as many characters from b as a has.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Returns a view into the same characters, so the caller's text must outlive it. A text of blanks
// only becomes empty.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The lines of a text, each without its line end (LF, or CR LF).
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the text and are valid only as long as it is. Empty lines in the middle
    // are kept, but a final line end adds none: "a\r\nb\n" gives "a" and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads from index `first` on, which lets a caller step over a heading line. Blank lines, "#"
// comments and URIs that local_file_of_uri refuses are skipped without failing the rest, so the
// result may be shorter than the list, or empty.
std::vector<std::filesystem::path> files_of_lines(const std::vector<std::string_view>& lines, std::size_t first) {
    std::vector<std::filesystem::path> files;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (auto file = local_file_of_uri(line)) {
            files.push_back(std::move(*file));
        }
    }
    return files;
}

// --- bitmaps ---

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_PNG = 5;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;
constexpr std::size_t INFO_HEADER_SIZE = 40;
constexpr std::size_t FILE_HEADER_SIZE = 14;
// A screen of 16384 × 16384 pixels, four times the largest in common use: the RGBA copy stays within 1 GiB.
constexpr std::uint64_t MAX_PIXELS = 16384ULL * 16384ULL;
constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// Little-endian, whatever the machine's own order. The caller must have checked that four bytes
// exist at `at`. The cast through unsigned char keeps a byte such as 0xFF from being sign-extended
// over the higher bits.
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

std::int32_t i32(std::string_view data, std::size_t at) { return static_cast<std::int32_t>(u32(data, at)); }

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    // The shift is the position of the lowest set bit and `bits` the span from there to the
    // highest: 0x03E0 gives shift 5 and bits 5. A mask of 0 leaves bits at 0, which marks a
    // channel the bitmap does not have.
    std::uint32_t mask = 0;
    unsigned shift = 0;
    unsigned bits = 0;

    explicit Channel(std::uint32_t channel_mask) : mask(channel_mask) {
        if (mask != 0) {
            shift = static_cast<unsigned>(std::countr_zero(mask));
            bits = static_cast<unsigned>(std::bit_width(mask >> shift));
        }
    }

    std::uint8_t of(std::uint32_t pixel) const {
        if (bits == 0) {
            return 0;
        }
        const std::uint32_t value = (pixel & mask) >> shift;
        // Wide channels keep their top eight bits: a 10-bit value of 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8) {
            return static_cast<std::uint8_t>(value >> (bits - 8));
        }
        // Narrow channels are scaled with rounding so that full intensity reaches 255. For 5 bits,
        // top is 31: 31 gives 255, and 16 gives (4080 + 15) / 31 = 132.
        const std::uint32_t top = (1U << bits) - 1;
        return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
    }
};

// What convert needs to find and decode pixels, filled in by read_layout. Width and rows are
// positive there; the sign of the stored height survives only as top_down.
struct Layout {
    std::int64_t width = 0;
    std::int64_t rows = 0;
    bool top_down = false;
    unsigned bits = 0;
    bool bit_fields = false;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::vector<std::uint32_t> palette;     // 0x00RRGGBB
    // Bytes from one stored row to the next, padding included.
    std::size_t stride = 0;
    std::size_t pixels_at = 0;  // where the pixels start when the DIB is packed
};

// Takes four bytes per pixel, top row first and without padding. An empty string means the encoder
// failed, which convert passes on as nothing.
std::string encode_png(const std::vector<std::uint8_t>& rgba, std::int64_t width, std::int64_t rows) {
    // Alpha only where some pixel is not opaque: a screenshot's PNG stays a third smaller.
    bool opaque = true;
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        opaque = opaque && rgba[i] == 255;
    }
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* pixels = rgba.data();
    int channels = 4;
    if (opaque) {
        rgb.reserve(rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        }
        pixels = rgb.data();
        channels = 3;
    }
    std::string png;
    // Has no captures, so that it converts to the plain function pointer the library wants; the
    // string travels through the context argument.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    const int w = static_cast<int>(width);
    if (stbi_write_png_to_func(append, &png, w, static_cast<int>(rows), channels, pixels, w * channels) == 0) {
        return {};
    }
    return png;
}

// The header's description of the pixels; nothing for a kind this reader does not take.
std::optional<Layout> read_layout(std::string_view dib) {
    if (dib.size() < INFO_HEADER_SIZE) {
        return std::nullopt;
    }
    // The header states its own size, and later offsets are built on it, so it must cover the
    // fixed fields and lie within the data.
    const std::size_t header_size = u32(dib, 0);
    if (header_size < INFO_HEADER_SIZE || header_size > dib.size()) {
        return std::nullopt;
    }
    Layout layout;
    const std::int32_t height = i32(dib, 8);
    layout.width = i32(dib, 4);
    // Widened before negating, because the lowest 32-bit height has no positive counterpart in 32
    // bits.
    layout.rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    layout.top_down = height < 0;
    layout.bits = u16(dib, 14);
    const std::uint32_t compression = u32(dib, 16);
    const std::uint32_t colours_used = u32(dib, 32);
    // Signs are checked before the casts to unsigned. This limit also keeps the later size sums
    // small: a padded row takes at most four bytes per pixel, so the stored pixels stay within 1
    // GiB.
    if (layout.width <= 0 || layout.rows <= 0 ||
        static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.rows) > MAX_PIXELS) {
        return std::nullopt;
    }

    std::size_t masks_size = 0;
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        if (layout.bits != 16 && layout.bits != 32) {
            return std::nullopt;
        }
        layout.bit_fields = true;
        const std::size_t count = compression == BI_ALPHABITFIELDS ? 4 : 3;
        // Either way the masks start at the 41st byte: after a plain info header, inside the later headers.
        const bool after_header = header_size == INFO_HEADER_SIZE;
        // Only masks that follow a plain header push the palette and pixels further on: 12 bytes
        // for three, 16 for four. Masks inside a longer header are already counted in header_size.
        masks_size = after_header ? count * 4 : 0;
        // A longer header may hold fewer than four masks: 52 bytes leave room for (52 - 40) / 4 =
        // 3, so alpha stays 0, while 124 bytes would give 21 and is held to 4.
        const std::size_t held = after_header ? count : std::min<std::size_t>((header_size - INFO_HEADER_SIZE) / 4, 4);
        if (INFO_HEADER_SIZE + held * 4 > dib.size()) {
            return std::nullopt;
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
                return std::nullopt;
        }
    } else {
        return std::nullopt;  // run-length encoded or JPEG: not from a clipboard in practice
    }

    // Above 8 bits the pixels are not indices, but a colour table may still stand before them and
    // has to be stepped over. At 8 bits or fewer, a count of 0 means a full table, such as 256
    // entries for 8 bits.
    std::size_t palette_size = colours_used;
    if (layout.bits <= 8) {
        const std::size_t full = std::size_t{1} << layout.bits;
        palette_size = palette_size == 0 ? full : std::min(palette_size, full);
    }
    const std::size_t palette_at = header_size + masks_size;
    // The first test bounds the count, so that multiplying it by 4 cannot wrap around in the
    // second.
    if (palette_size > dib.size() / 4 || palette_at + palette_size * 4 > dib.size()) {
        return std::nullopt;
    }
    if (layout.bits <= 8) {
        for (std::size_t i = 0; i < palette_size; ++i) {
            // Entries are stored blue, green, red and a fourth byte; read little-endian that is
            // 0x00RRGGBB once the fourth byte is masked off.
            layout.palette.push_back(u32(dib, palette_at + i * 4) & 0x00FFFFFFU);
        }
    }
    layout.pixels_at = palette_at + palette_size * 4;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    layout.stride = static_cast<std::size_t>((static_cast<std::uint64_t>(layout.width) * layout.bits + 31) / 32 * 4);
    return layout;
}

// `dib` starts at the info header. `pixels_at` is counted from there too and is given when a file
// header names the place; without it, the place is worked out from the layout.
std::optional<std::string> convert(std::string_view dib, std::optional<std::size_t> pixels_at) {
    if (dib.size() >= INFO_HEADER_SIZE && u32(dib, 16) == BI_PNG) {
        // The pixels are a PNG file already.
        const std::size_t at = pixels_at.value_or(u32(dib, 0));
        // The bound comes first because substr throws when it starts past the end. The signature
        // is the only check on the embedded file; its bytes are returned up to the end of the
        // data.
        if (at <= dib.size() && dib.substr(at).starts_with(PNG_SIGNATURE)) {
            return std::string(dib.substr(at));
        }
        return std::nullopt;
    }
    const auto layout = read_layout(dib);
    if (!layout) {
        return std::nullopt;
    }
    const std::size_t rows = static_cast<std::size_t>(layout->rows);
    const std::size_t needed = layout->stride * rows;
    std::size_t at = layout->pixels_at;
    if (pixels_at) {
        at = *pixels_at;
    } else if (layout->bit_fields && u32(dib, 0) > INFO_HEADER_SIZE && dib.size() >= at &&
               dib.size() - at == needed + 12) {
        // Some writers put the three masks after a V4 or V5 header too, as a plain info header has them.
        at += 12;
    }
    // In this order, since the unsigned subtraction would wrap around if `at` lay past the end.
    // Once it passes, the reads in the loop below stay inside the data.
    if (at > dib.size() || dib.size() - at < needed) {
        return std::nullopt;
    }

    const std::size_t width = static_cast<std::size_t>(layout->width);
    std::vector<std::uint8_t> rgba(width * rows * 4);
    const Channel red(layout->masks[0]);
    const Channel green(layout->masks[1]);
    const Channel blue(layout->masks[2]);
    const Channel alpha(layout->masks[3]);
    bool any_alpha = false;
    for (std::size_t row = 0; row < rows; ++row) {
        // Output rows run from the top, while a bottom-up bitmap stores its last row first: with 3
        // rows, output row 0 reads stored row 2.
        const std::string_view line = dib.substr(at + (layout->top_down ? row : rows - 1 - row) * layout->stride);
        std::uint8_t* out = &rgba[row * width * 4];
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            if (layout->bits <= 8) {
                const std::size_t bit = x * layout->bits;
                const auto byte = static_cast<unsigned char>(line[bit / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8
                // and shifts byte 1 by 4; x = 3 shifts the same byte by 0.
                const unsigned index = (byte >> (8 - layout->bits - bit % 8)) & ((1U << layout->bits) - 1);
                // A palette may be shorter than the index range allows; an index beyond it becomes
                // black.
                const std::uint32_t colour = index < layout->palette.size() ? layout->palette[index] : 0;
                out[0] = static_cast<std::uint8_t>(colour >> 16);
                out[1] = static_cast<std::uint8_t>(colour >> 8);
                out[2] = static_cast<std::uint8_t>(colour);
                out[3] = 255;
            } else if (layout->bits == 24) {
                // Stored as blue, green, red, hence the reversed offsets.
                out[0] = static_cast<std::uint8_t>(line[x * 3 + 2]);
                out[1] = static_cast<std::uint8_t>(line[x * 3 + 1]);
                out[2] = static_cast<std::uint8_t>(line[x * 3]);
                out[3] = 255;
            } else {
                const std::uint32_t pixel = layout->bits == 16 ? u16(line, x * 2) : u32(line, x * 4);
                out[0] = red.of(pixel);
                out[1] = green.of(pixel);
                out[2] = blue.of(pixel);
                out[3] = alpha.bits == 0 ? 255 : alpha.of(pixel);
                any_alpha = any_alpha || (alpha.bits != 0 && out[3] != 0);
            }
        }
    }
    // Can be decided only after the last pixel. Without it such an image would come out wholly
    // transparent; with it, encode_png finds it opaque and drops the channel. This holds for an
    // alpha mask read from the header as well.
    if (alpha.bits != 0 && !any_alpha) {
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 255;
        }
    }
    std::string png = encode_png(rgba, layout->width, layout->rows);
    if (png.empty()) {
        return std::nullopt;
    }
    return png;
}

}  // namespace

std::optional<std::filesystem::path> local_file_of_uri(std::string_view uri) {
    uri = trimmed(uri);
    constexpr std::string_view SCHEME = "file:";
    if (uri.size() < SCHEME.size() || !equals_ignoring_case(uri.substr(0, SCHEME.size()), SCHEME)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(SCHEME.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equals_ignoring_case(host, "localhost")) {
            return std::nullopt;
        }
        rest.remove_prefix(slash);
    }
    // Tested before decoding, so that a literal "?" or "#" is refused while "%3F" and "%23" can
    // still be part of a file name.
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string path = percent_decoded(rest);
    // Tested after decoding, since "%00" only becomes a zero byte there.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // As UTF-8: the bytes themselves on POSIX, the name in UTF-16 on Windows.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::vector<std::filesystem::path> files_of_uri_list(std::string_view text) {
    return files_of_lines(lines_of(text), 0);
}

// The first line must be exactly "copy" or "cut", in lower case; the URIs follow. Both give the
// same list, so the caller does not learn which it was.
std::vector<std::filesystem::path> files_of_gnome_copied_files(std::string_view text) {
    const auto lines = lines_of(text);
    if (lines.empty()) {
        return {};
    }
    const std::string_view action = trimmed(lines.front());
    if (action != "copy" && action != "cut") {
        return {};
    }
    return files_of_lines(lines, 1);
}

// The marker line is followed by the text files_of_gnome_copied_files reads, so the rest is handed
// on whole. A marker with no line after it gives an empty list.
std::vector<std::filesystem::path> files_of_nautilus_text(std::string_view text) {
    constexpr std::string_view FIRST_LINE = "x-special/nautilus-clipboard";
    const auto end = text.find('\n');
    if (end == std::string_view::npos || trimmed(text.substr(0, end)) != FIRST_LINE) {
        return {};
    }
    return files_of_gnome_copied_files(text.substr(end + 1));
}

std::string clipboard_image_name(const std::tm& local_time, ImageType type) {
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time) == 0) {
        // When strftime returns 0 the buffer's contents are unspecified, so it is made an empty
        // string before it is joined into the name.
        stamp[0] = '\0';
    }
    return std::string("clipboard-") + stamp + (type == ImageType::jpeg ? ".jpg" : ".png");
}

std::optional<std::string> dib_to_png(std::string_view dib) { return convert(dib, std::nullopt); }

std::optional<std::string> bmp_to_png(std::string_view bmp) {
    if (bmp.size() < FILE_HEADER_SIZE + INFO_HEADER_SIZE || !bmp.starts_with("BM")) {
        return std::nullopt;
    }
    // Counted from the start of the file, while convert counts from the info header, hence the 14
    // taken off below: 54 becomes 40. The lower bound keeps that subtraction from wrapping around.
    const std::size_t pixels_at = u32(bmp, 10);
    if (pixels_at < FILE_HEADER_SIZE + INFO_HEADER_SIZE || pixels_at > bmp.size()) {
        return std::nullopt;
    }
    return convert(bmp.substr(FILE_HEADER_SIZE), pixels_at - FILE_HEADER_SIZE);
}

}  // namespace zanfer::platform
