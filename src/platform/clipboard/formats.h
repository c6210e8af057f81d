// The clipboard's formats as plain data: files as file managers list them, the name a pasted image is uploaded
// under, and bitmaps (a BMP file, a Windows DIB) made into PNG. No system calls, so every case is tested alone.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::platform {

// The local file a "file:" URI names: "file:///path", "file://localhost/path" or "file:/path", percent-escapes
// decoded to bytes (so a name in any script comes through as its UTF-8). Nothing for another scheme, a URI with a
// query or fragment, one that names another host, or one whose path decodes to a NUL.
std::optional<std::filesystem::path> local_file_of_uri(std::string_view uri);

// text/uri-list (RFC 2483): one URI a line, lines ended by CR LF or LF, "#" lines are comments. Its local files in
// order; every other URI is left out.
std::vector<std::filesystem::path> files_of_uri_list(std::string_view text);

// x-special/gnome-copied-files: "copy" or "cut" on the first line, then one URI a line. Nothing when the first
// line is neither.
std::vector<std::filesystem::path> files_of_gnome_copied_files(std::string_view text);

// The plain-text form some file managers put beside (or instead of) the others: "x-special/nautilus-clipboard"
// on the first line, then the action and the URIs as in x-special/gnome-copied-files. Nothing for other text.
std::vector<std::filesystem::path> files_of_nautilus_text(std::string_view text);

enum class ImageType { png, jpeg };

// "clipboard-20250102-030405.png" for that local time; ".jpg" for JPEG.
std::string clipboard_image_name(const std::tm& local_time, ImageType type);

// The most pixels a bitmap may have to be made into PNG: 64 Mi (8192 × 8192 in area), room for two 8K screens side
// by side (2 × 7680 × 4320) or a wall of six 4K ones, while its decoded copy stays within 256 MiB. A bitmap's side
// is at most 65536 pixels.
inline constexpr std::uint64_t MAX_BITMAP_PIXELS = 64ULL * 1024ULL * 1024ULL;
inline constexpr std::uint64_t MAX_BITMAP_SIDE = 65536;
// The most bytes a device-independent bitmap it converts can take: 32 bits a pixel, and room for its header,
// colour table and a colour profile.
inline constexpr std::uint64_t MAX_BITMAP_BYTES = MAX_BITMAP_PIXELS * 4 + 16ULL * 1024ULL * 1024ULL;

// A packed device-independent bitmap as the Windows clipboard holds it (CF_DIB, CF_DIBV5: a BITMAPINFOHEADER,
// V4 or V5 header, its colour masks or table, then the pixels), as a PNG file. 1, 4, 8, 16, 24 and 32 bits a
// pixel, uncompressed or with bit fields, rows bottom-up or top-down; a DIB that holds a PNG gives that PNG.
// Alpha is kept where the bitmap has it (a 32-bit bitmap whose alpha bytes are all 0 has none: it is opaque).
// Nothing for a bitmap it cannot read, nor for one of more pixels than the caps above; for that one `refusal`
// (when given) says so in words for the user, before anything of it is decoded.
std::optional<std::string> dib_to_png(std::string_view dib, std::string* refusal = nullptr);

// A BMP file (a BITMAPFILEHEADER, then a DIB whose pixels are where the file header says) as a PNG file.
std::optional<std::string> bmp_to_png(std::string_view bmp, std::string* refusal = nullptr);

}  // namespace zanfer::platform
