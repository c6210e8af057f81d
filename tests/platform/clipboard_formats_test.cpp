// The clipboard's formats as data: copied files in the file managers' three forms, the pasted image's name, and
// Windows bitmaps made into PNG (decoded again here and compared pixel for pixel).
#include "platform/clipboard/formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// A decoder of its own for the PNG that comes out, kept private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace zanfer::platform {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Goes through a char8_t string so that std::filesystem reads the bytes as UTF-8 whatever the
// platform's narrow encoding is; a plain char string would leave that to the platform.
std::filesystem::path utf8_path(std::string_view text) { return {std::u8string(text.begin(), text.end())}; }

// One URI and the path it must give. A path of nullopt means the URI has to be refused, which the
// test keeps apart from a wrong path.
struct UriCase {
    const char* uri;
    std::optional<std::string> path;  // UTF-8
};

// The accepted rows fix the host rule (none, or localhost in any letter case) and the decoding:
// "%20" becomes a space, while "%.t" and a final "%2" lack two hex digits and stay as written. The
// refused rows cover other hosts and schemes, a query, a fragment, an encoded NUL and a path that
// is not absolute.
TEST(ClipboardFormats, LocalFileOfUri) {
    const UriCase cases[] = {
        {"file:///home/user/a%20b.txt", "/home/user/a b.txt"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"FILE://LocalHost/tmp/x", "/tmp/x"},
        {"file:/tmp/x", "/tmp/x"},
        {"file:///tmp/%E6%97%A5%E6%9C%AC%E8%AA%9E%20%E3%83%A1%E3%83%A2.txt", "/tmp/日本語 メモ.txt"},
        {"file:///tmp/%d0%bf%d1%80%d0%b8%d0%b2%d0%b5%d1%82.txt", "/tmp/привет.txt"},
        {"file:///tmp/日本語.txt", "/tmp/日本語.txt"},  // left unescaped by some owners
        {"file:///tmp/100%.txt", "/tmp/100%.txt"},      // a lone "%" is itself
        {"file:///tmp/50%2", "/tmp/50%2"},
        {"  file:///tmp/x  ", "/tmp/x"},
        {"file://other-host/tmp/x", std::nullopt},
        {"http://example.com/x", std::nullopt},
        {"smb://server/share/x", std::nullopt},
        {"file:///tmp/x?query", std::nullopt},
        {"file:///tmp/x#part", std::nullopt},
        {"file:///tmp/%00x", std::nullopt},
        {"file://", std::nullopt},
        {"file:relative", std::nullopt},
        {"/tmp/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [uri, path] : cases) {
        const auto file = local_file_of_uri(uri);
        if (path) {
            // Must be an ASSERT, since the next line dereferences the optional. It ends the whole
            // test, so rows after a failing one are not tried.
            ASSERT_TRUE(file) << uri;
            EXPECT_EQ(*file, utf8_path(*path)) << uri;
        } else {
            EXPECT_FALSE(file) << uri;
        }
    }
}

// The reader under test is part of the row as a function pointer, so one loop serves the three
// formats. An empty `files` means that the reader must return no paths for that text.
struct ListCase {
    const char* what;
    Paths (*read)(std::string_view);
    const char* text;
    std::vector<const char*> files;
};

// Local files must come out in the order of the text. In the first row the comment, the blank line
// and the https link drop out, leaving two paths. The gnome form needs "copy" or "cut" as its
// first line, and the nautilus form needs its marker line before that; without them even a valid
// file URI gives nothing.
TEST(ClipboardFormats, FilesOfTheThreeForms) {
    const ListCase cases[] = {
        {"uri-list with CR LF, a comment, a blank line and a web link",
         &files_of_uri_list,
         "# "
         "copied\r\nfile:///home/u/a%20b.txt\r\n\r\nhttps://example.com/x\r\nfile:///home/u/%E5%86%99%E7%9C%9F.png\r\n",
         {"/home/u/a b.txt", "/home/u/写真.png"}},
        {"uri-list with LF and no last line end", &files_of_uri_list, "file:///a\nfile:///b", {"/a", "/b"}},
        {"uri-list of nothing local", &files_of_uri_list, "sftp://host/x\r\n", {}},
        {"gnome copy", &files_of_gnome_copied_files, "copy\nfile:///a\nfile:///b%20c", {"/a", "/b c"}},
        {"gnome cut", &files_of_gnome_copied_files, "cut\nfile:///%E6%97%A5.txt\n", {"/日.txt"}},
        {"gnome with CR LF", &files_of_gnome_copied_files, "cut\r\nfile:///a\r\n", {"/a"}},
        {"gnome with another action", &files_of_gnome_copied_files, "move\nfile:///a", {}},
        {"gnome without an action", &files_of_gnome_copied_files, "file:///a\nfile:///b", {}},
        {"gnome empty", &files_of_gnome_copied_files, "", {}},
        {"nautilus text",
         &files_of_nautilus_text,
         "x-special/nautilus-clipboard\ncopy\nfile:///home/u/a%20b.txt\nfile:///home/u/c.txt\n",
         {"/home/u/a b.txt", "/home/u/c.txt"}},
        {"nautilus text, cut", &files_of_nautilus_text, "x-special/nautilus-clipboard\ncut\nfile:///a\n", {"/a"}},
        {"nautilus text without an action", &files_of_nautilus_text, "x-special/nautilus-clipboard\nfile:///a\n", {}},
        {"a URI as plain text", &files_of_nautilus_text, "file:///a", {}},
        {"ordinary text", &files_of_nautilus_text, "x-special/nautilus-clipboard is a format", {}},
    };
    for (const auto& [what, read, text, files] : cases) {
        Paths expected;
        for (const char* file : files) {
            expected.push_back(utf8_path(file));
        }
        // Compares whole vectors, so an extra, missing or reordered path fails as well as a wrong
        // one.
        EXPECT_EQ(read(text), expected) << what;
    }
}

// Two times are used: the first has one-digit fields, which must be padded with zeros, and the
// second has the highest month and day. The image type decides the ending, and jpeg gives ".jpg".
TEST(ClipboardFormats, ImageNameIsTheLocalTime) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 0 must appear as "01" in the name
    // and month 11 as "12".
    time.tm_year = 2025 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(clipboard_image_name(time, ImageType::png), "clipboard-20250102-030405.png");
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 58;
    EXPECT_EQ(clipboard_image_name(time, ImageType::jpeg), "clipboard-20251231-235958.jpg");
}

// --- bitmaps ---

struct Rgba {
    std::uint8_t r, g, b, a;
    // Lets EXPECT_EQ compare whole vectors of pixels, alpha included.
    bool operator==(const Rgba&) const = default;
};

// Appends the low byte first, as bitmap headers store their numbers: 24 becomes 18 00 in hex.
void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFFU);
    out += static_cast<char>((value >> 8U) & 0xFFU);
}

// Low byte first, like put16. Signed sizes are cast to unsigned before they get here, so a height
// of -2 is 0xFFFFFFFE and is stored as FE FF FF FF.
void put32(std::string& out, std::uint32_t value) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFFU);
    }
}

// A packed DIB: header of `header_size` bytes (40 for BITMAPINFOHEADER, 124 for BITMAPV5HEADER), masks inside a
// later header or after a plain one, the palette, then `pixels` as stored (rows padded by the caller).
struct Dib {
    // Takes what nearly every bitmap has to state; masks, palette, pixels and a longer header are
    // assigned afterwards. Nothing is checked, so that a test can also describe a broken bitmap.
    Dib(std::int32_t w, std::int32_t h, unsigned bits_per_pixel, std::uint32_t compression_kind = 0)
        : width(w), height(h), bits(bits_per_pixel), compression(compression_kind) {}

    std::uint32_t header_size = 40;
    std::int32_t width = 0;
    // Positive for rows stored bottom-up, negative for top-down. It changes how `pixels` is read,
    // so the two have to be altered together.
    std::int32_t height = 0;
    unsigned bits = 32;
    // The header's compression code: 0 is plain pixels, 1 run-length, 3 colour masks, 5 an
    // embedded PNG and 6 masks with alpha.
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;  // red, green, blue[, alpha]
    // Colours as 0x00RRGGBB. Written low byte first they become blue, green, red, 0, the order of
    // a palette entry in a bitmap: 0x00FF8800 is stored as 00 88 FF 00 and reads back as 255, 136,
    // 0.
    std::vector<std::uint32_t> palette;
    std::string pixels;

    // Lays the parts out from the fields as they are at the time of the call, so a case must
    // finish its changes first. The fields up to the zero after the palette count add up to 40
    // bytes, the whole of a plain header; their order and widths are the format itself.
    std::string bytes() const {
        std::string out;
        put32(out, header_size);
        put32(out, static_cast<std::uint32_t>(width));
        put32(out, static_cast<std::uint32_t>(height));
        put16(out, 1);
        put16(out, bits);
        put32(out, compression);
        put32(out, static_cast<std::uint32_t>(pixels.size()));
        put32(out, 2835);
        put32(out, 2835);
        // The number of palette entries, which tells a reader where the pixels begin. Bitmaps
        // without a palette write 0 here.
        put32(out, static_cast<std::uint32_t>(palette.size()));
        put32(out, 0);
        if (header_size > 40) {
            // A longer header has fixed places for four masks, so absent ones are written as 0.
            // This brings the output to 56 bytes, and the resize below fills it up to the full
            // header.
            for (std::size_t i = 0; i < 4; ++i) {
                put32(out, i < masks.size() ? masks[i] : 0);
            }
            out.resize(header_size, '\0');  // colour space and the rest: not read
        } else {
            // After a plain header the masks are separate data between header and palette. Their
            // number shifts the pixels: three masks put them at byte 52, four at byte 56.
            for (const std::uint32_t mask : masks) {
                put32(out, mask);
            }
        }
        for (const std::uint32_t colour : palette) {
            put32(out, colour);
        }
        return out + pixels;
    }
};

// The PNG's pixels as RGBA, and how many channels it was written with.
std::vector<Rgba> decoded(const std::optional<std::string>& png, int& width, int& height, int& channels) {
    std::vector<Rgba> pixels;
    // No PNG gives an empty vector and leaves the three outputs as the caller set them, so the
    // comparison fails instead of the decoder being handed nothing.
    if (!png) {
        return pixels;
    }
    // The final 4 asks for RGBA whatever the file holds, while `channels` still receives the
    // file's own count. That is how a case can tell an opaque picture written with 3 channels from
    // one written with 4.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png->data()), static_cast<int>(png->size()),
                                          &width, &height, &channels, 4);
    if (data == nullptr) {
        return pixels;
    }
    // The decoder's buffer has no row padding and starts with the top row, which is why expected
    // pixels are listed in that order.
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back({data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]});
    }
    stbi_image_free(data);
    return pixels;
}

// Makes stored 32-bit pixels that fit the masks 0x00FF0000, 0x0000FF00, 0x000000FF and 0xFF000000:
// the lowest byte is blue. The half-transparent green becomes 00 FF 00 80. Four-byte pixels need
// no row padding.
std::string bgra(const std::vector<Rgba>& row) {
    std::string out;
    for (const Rgba& p : row) {
        out += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r), static_cast<char>(p.a)};
    }
    return out;
}

// A bitmap as bytes and the picture its PNG must show. `pixels` is in display order, not in the
// order in which the bitmap stores its rows.
struct BitmapCase {
    const char* what;
    std::string dib;
    int width;
    int height;
    int channels;              // 3: written without alpha
    std::vector<Rgba> pixels;  // top row first
};

// Builds the bitmaps that must convert. The BMP file test takes the entry at index 2, the 24-bit
// one, so new cases belong after it or that index has to change too.
std::vector<BitmapCase> bitmap_cases() {
    const Rgba red{255, 0, 0, 255};
    const Rgba half_green{0, 255, 0, 128};
    const Rgba clear_blue{0, 0, 255, 0};
    const Rgba faint_white{255, 255, 255, 64};
    std::vector<BitmapCase> cases;

    // What a screenshot tool puts as CF_DIBV5: 32 bits with an alpha mask, rows top-down.
    Dib v5(2, -2, 32, 3);
    v5.header_size = 124;
    v5.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // The height of -2 makes the first stored row the top one, so the pixels are in the order of
    // the expected list.
    v5.pixels = bgra({red, half_green}) + bgra({clear_blue, faint_white});
    cases.push_back(
        {"V5, 32 bits with alpha, top-down", v5.bytes(), 2, 2, 4, {red, half_green, clear_blue, faint_white}});

    // The same stored bottom-up, with the masks also after the header, as some writers put them.
    Dib v5_extra = v5;
    // Turning the height positive while swapping the two rows leaves the picture the same, so the
    // expected pixels match those of the case before.
    v5_extra.height = 2;
    v5_extra.pixels = bgra({clear_blue, faint_white}) + bgra({red, half_green});
    std::string extra = v5_extra.bytes();
    std::string masks_again;
    for (const std::uint32_t mask : {0x00FF0000U, 0x0000FF00U, 0x000000FFU}) {
        put32(masks_again, mask);
    }
    // Puts 12 more bytes directly after the 124-byte header, so the pixels begin at 136. A reader
    // that took them from 124 would show the masks as colours.
    extra.insert(124, masks_again);
    cases.push_back(
        {"V5 bottom-up with the masks repeated after it", extra, 2, 2, 4, {red, half_green, clear_blue, faint_white}});

    // 24 bits, bottom-up: 3 pixels are 9 bytes, padded to 12.
    Dib rgb24(3, 2, 24);
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. Each pixel is blue, green, red, so 00 00 FF is red.
    rgb24.pixels = std::string("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\0\0\0", 12) +  // bottom: red, green, blue
                   std::string("\xFF\xFF\xFF\x00\x00\x00\x80\x80\x80\0\0\0", 12);   // top: white, black, grey
    cases.push_back({"24 bits, bottom-up, padded rows",
                     rgb24.bytes(),
                     3,
                     2,
                     3,
                     {{255, 255, 255, 255},
                      {0, 0, 0, 255},
                      {128, 128, 128, 255},
                      {255, 0, 0, 255},
                      {0, 255, 0, 255},
                      {0, 0, 255, 255}}});

    // 32 bits without alpha (all 0 in the fourth byte): opaque.
    Dib rgb32(1, 1, 32);
    // Stored as blue 0x10, green 0x20, red 0x30. Taken literally the fourth byte would make the
    // pixel invisible; the case expects alpha 255 and a PNG of 3 channels.
    rgb32.pixels = std::string("\x10\x20\x30\x00", 4);
    cases.push_back({"32 bits whose alpha is all 0", rgb32.bytes(), 1, 1, 3, {{0x30, 0x20, 0x10, 255}}});

    // 16 bits with 5-6-5 masks after a plain header.
    Dib rgb565(2, 1, 16, 3);
    rgb565.masks = {0xF800, 0x07E0, 0x001F};
    // The low byte comes first, so 00 F8 is 0xF800, the full red mask. A full 5-bit field must
    // widen to 255, not to 248 as a bare shift by three would give.
    rgb565.pixels = std::string("\x00\xF8\x1F\x00", 4);  // red, blue
    cases.push_back({"16 bits 5-6-5", rgb565.bytes(), 2, 1, 3, {{255, 0, 0, 255}, {0, 0, 255, 255}}});

    // 16 bits without masks: 5-5-5.
    Dib rgb555(1, 1, 16);
    // E0 03 is 0x03E0, bits 5 to 9, which is full green in the 5-5-5 layout. Under 5-6-5 the same
    // value would be about half green.
    rgb555.pixels = std::string("\xE0\x03\x00\x00", 4);  // green, padded to 4 bytes
    cases.push_back({"16 bits 5-5-5", rgb555.bytes(), 1, 1, 3, {{0, 255, 0, 255}}});

    // 8 bits with a palette of two colours.
    Dib indexed(2, 2, 8);
    indexed.palette = {0x00FF8800, 0x00000080};
    // The bottom row comes first: indices 1, 0 are the lower two pixels and 0, 1 the upper two.
    // Two index bytes are padded to four in each row.
    indexed.pixels = std::string("\x01\x00\0\0\x00\x01\0\0", 8);
    cases.push_back({"8 bits with a palette",
                     indexed.bytes(),
                     2,
                     2,
                     3,
                     {{255, 136, 0, 255}, {0, 0, 128, 255}, {0, 0, 128, 255}, {255, 136, 0, 255}}});

    // 1 bit, 9 pixels wide: the row crosses a byte.
    Dib mono(9, 1, 1);
    mono.palette = {0x00000000, 0x00FFFFFF};
    // The highest bit is the leftmost pixel. A0 gives the first eight pixels, and the ninth is the
    // top bit of 80.
    mono.pixels = std::string("\xA0\x80\0\0", 4);  // 1010 0000 1...
    const Rgba black{0, 0, 0, 255};
    const Rgba white{255, 255, 255, 255};
    cases.push_back({"1 bit across a byte",
                     mono.bytes(),
                     9,
                     1,
                     3,
                     {white, black, white, black, black, black, black, black, white}});

    // 4 bits, 3 pixels: the high nibble first, the last byte half used.
    Dib nibbles(3, 1, 4);
    nibbles.palette = {0x00000000, 0x00FFFFFF, 0x00FF0000};
    // 0x21 holds index 2 and then index 1, red and white; the third pixel is the high half of the
    // next byte, index 0, black.
    nibbles.pixels = std::string("\x21\x00\0\0", 4);
    cases.push_back({"4 bits, high nibble first", nibbles.bytes(), 3, 1, 3, {red, white, black}});

    // Indices past a short palette are black, not whatever the decoder's table held.
    Dib short_palette(2, 1, 8);
    short_palette.palette = {0x00FF0000};
    // C8 is index 200, while the palette has one entry.
    short_palette.pixels = std::string("\x00\xC8\0\0", 4);
    cases.push_back({"8 bits past a short palette", short_palette.bytes(), 2, 1, 3, {red, black}});

    // Four bit fields after a plain info header: alpha among them.
    Dib four_fields(2, 1, 32, 6);
    // Four masks after the 40-byte header put the pixels at byte 56; a reader expecting three
    // would take the alpha mask for the first pixel.
    four_fields.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    four_fields.pixels = bgra({red, half_green});
    cases.push_back({"alpha bit fields after a plain header", four_fields.bytes(), 2, 1, 4, {red, half_green}});

    // A V5 header with an alpha mask whose alpha is all 0: opaque, as for a plain 32-bit bitmap.
    Dib v5_clear = v5;
    // The header is top-down, so the first eight bytes are the upper row and the eight zeros the
    // lower one, which must come out as opaque black.
    v5_clear.pixels = std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8) + std::string(8, '\0');
    cases.push_back({"V5 with an alpha mask, alpha all 0",
                     v5_clear.bytes(),
                     2,
                     2,
                     3,
                     {{0x30, 0x20, 0x10, 255}, {0x60, 0x50, 0x40, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}});

    // 10 bits a channel: the top 8 of each.
    Dib deep(1, 1, 32, 3);
    deep.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    deep.pixels = std::string();
    // Keeping the top 8 of 10 bits divides by four: 0x3FF gives 255, 0x200 gives 128 and 0x0FF
    // gives 63.
    put32(deep.pixels, (0x3FFU << 20U) | (0x200U << 10U) | 0x0FFU);
    cases.push_back({"10 bits a channel", deep.bytes(), 1, 1, 3, {{255, 128, 63, 255}}});
    return cases;
}

TEST(ClipboardFormats, BitmapsBecomePngsOfTheSamePixels) {
    for (const auto& [what, dib, width, height, channels, pixels] : bitmap_cases()) {
        int w = 0;
        int h = 0;
        int n = 0;
        const auto png = dib_to_png(dib);
        ASSERT_TRUE(png) << what;
        // This call fills w, h and n, so it has to come before the three checks below.
        EXPECT_EQ(decoded(png, w, h, n), pixels) << what;
        EXPECT_EQ(w, width) << what;
        EXPECT_EQ(h, height) << what;
        EXPECT_EQ(n, channels) << what;
    }
}

TEST(ClipboardFormats, ABmpFileIsReadWhereItsHeaderPointsTo) {
    const BitmapCase bitmap = bitmap_cases()[2];  // 24 bits, bottom-up
    const std::string dib = bitmap.dib;
    // A gap of 6 bytes between the header and the pixels, which only the file header's offset tells.
    const std::size_t header_size = 40;
    std::string file = "BM";
    put32(file, static_cast<std::uint32_t>(14 + dib.size() + 6));
    put32(file, 0);
    // The pixel offset counts from the start of the file: 14 bytes of file header, 40 of bitmap
    // header and the gap of 6 make 60. A reader that went by the bitmap header alone would begin
    // at 54 and take the 0x55 filler for colours.
    put32(file, static_cast<std::uint32_t>(14 + header_size + 6));
    file += dib.substr(0, header_size) + std::string(6, '\x55') + dib.substr(header_size);
    int w = 0;
    int h = 0;
    int n = 0;
    EXPECT_EQ(decoded(bmp_to_png(file), w, h, n), bitmap.pixels);
    EXPECT_FALSE(bmp_to_png("BX" + file.substr(2))) << "not a BMP file";
    // 20 bytes are the full file header and 6 bytes of the bitmap header.
    EXPECT_FALSE(bmp_to_png(file.substr(0, 20))) << "cut short";
}

// A BMP file of a DIB whose pixels start `pixels_at` bytes into it.
std::string bmp_file(const std::string& dib, std::size_t pixels_at) {
    std::string file = "BM";
    put32(file, static_cast<std::uint32_t>(14 + dib.size()));
    put32(file, 0);
    // The file header is 14 bytes long, so an offset within the bitmap grows by that much. The
    // callers pass 48: a 40-byte header and two palette entries of 4 bytes.
    put32(file, static_cast<std::uint32_t>(14 + pixels_at));
    return file + dib;
}

TEST(ClipboardFormats, ABitmapOfTooManyPixelsIsRefusedBeforeItIsDecoded) {
    // 1 bit a pixel, 16384 × 16384: 32 MiB that would decode to 768 MiB.
    Dib bomb(16384, 16384, 1);
    bomb.palette = {0x00000000, 0x00FFFFFF};
    // A row is 2048 bytes, already a multiple of four, so it needs no padding.
    bomb.pixels = std::string(16384 / 8 * 16384, '\x55');
    const std::string whole = bomb.bytes();
    // Header and palette with no pixels. It must give the same refusal as the whole bitmap, so the
    // size check has to come before the check that the pixels are there.
    const std::string header_only = whole.substr(0, 48);
    Dib tall(1, 70000, 24);
    // Each 3-byte row is padded to 4. With 70000 pixels the area is small, so this case tests the
    // limit on one side.
    tall.pixels = std::string(4 * 70000, '\0');

    for (const auto& [what, bytes, bmp] : std::vector<std::tuple<const char*, std::string, bool>>{
             {"the whole bitmap", whole, false},
             {"the whole bitmap as a BMP file", bmp_file(whole, 48), true},
             {"its header alone", header_only, false},
             {"its header alone as a BMP file", bmp_file(header_only, 48), true},
             {"a side longer than any bitmap's", tall.bytes(), false},
         }) {
        // Declared inside the loop, so a message from one case cannot pass for that of the next.
        std::string refusal;
        EXPECT_FALSE(bmp ? bmp_to_png(bytes, &refusal) : dib_to_png(bytes, &refusal)) << what;
        EXPECT_EQ(refusal, what == std::string("a side longer than any bitmap's")
                               ? "Bitmap of 1 x 70000 pixels is too large to convert"
                               : "Bitmap of 16384 x 16384 pixels is too large to convert")
            << what;
    }

    // Within the caps, but more pixels than the bytes there could hold (8 a byte): unreadable, not refused.
    Dib claims_more(4096, 4096, 1);
    claims_more.palette = {0x00000000, 0x00FFFFFF};
    // 1024 bytes hold 8192 one-bit pixels, far fewer than 4096 × 4096. The message must stay empty
    // after both calls, because it is kept for bitmaps over the size limits.
    claims_more.pixels = std::string(1024, '\0');
    std::string refusal;
    EXPECT_FALSE(dib_to_png(claims_more.bytes(), &refusal));
    EXPECT_FALSE(bmp_to_png(bmp_file(claims_more.bytes(), 48), &refusal));
    EXPECT_EQ(refusal, "");
}

TEST(ClipboardFormats, ABitmapHoldingAPngGivesThatPng) {
    // Only the signature is that of a PNG. Decoding and writing it again could not give these
    // bytes, so equality shows that they are handed on unchanged.
    const std::string png = "\x89PNG\r\n\x1a\n and the rest of the file";
    Dib holder(4, 4, 0, 5);
    holder.pixels = png;
    EXPECT_EQ(dib_to_png(holder.bytes()), png);
}

TEST(ClipboardFormats, BitmapsItCannotReadGiveNothing) {
    Dib base(2, 2, 24);
    base.pixels = std::string(16, '\0');
    // Shows that the base converts, so that each variant below fails through its own change. Two
    // 3-byte pixels are padded to 8, and two rows make exactly 16 bytes.
    ASSERT_TRUE(dib_to_png(base.bytes()));

    Dib short_pixels = base;
    short_pixels.pixels.resize(15);
    Dib no_width = base;
    no_width.width = 0;
    Dib no_height = base;
    no_height.height = 0;
    Dib enormous = base;
    // The two sides multiply to 2 to the power of 40, which does not fit in 32 bits, so a size
    // computed in that width would wrap.
    enormous.width = 1 << 20;
    enormous.height = 1 << 20;
    Dib run_length = base;
    run_length.bits = 8;
    run_length.compression = 1;
    Dib odd_bits = base;
    odd_bits.bits = 7;
    Dib bit_fields_of_24 = base;
    bit_fields_of_24.compression = 3;
    bit_fields_of_24.masks = {0xFF0000, 0xFF00, 0xFF};
    std::string header_too_long = base.bytes();
    // Overwrites the two low bytes of the header size, turning 40 into 65535 while the data is 56
    // bytes long.
    header_too_long[0] = static_cast<char>(0xFF);
    header_too_long[1] = static_cast<char>(0xFF);

    for (const auto& [what, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"pixels cut short", short_pixels.bytes()},
             {"no width", no_width.bytes()},
             {"no height", no_height.bytes()},
             {"more pixels than any screen", enormous.bytes()},
             {"run-length encoded", run_length.bytes()},
             {"7 bits a pixel", odd_bits.bytes()},
             {"bit fields for 24 bits", bit_fields_of_24.bytes()},
             {"a header longer than the data", header_too_long},
             {"less than a header", base.bytes().substr(0, 39)},
             {"nothing", ""},
         }) {
        EXPECT_FALSE(dib_to_png(bytes)) << what;
    }
}

}  // namespace
}  // namespace zanfer::platform
