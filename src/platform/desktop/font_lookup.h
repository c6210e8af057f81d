// Where the window finds fonts on this system: the fixed list of Japanese font files to try, and the system's own
// font matching for characters that the loaded fonts lack.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace zanfer::platform {

// One face of a font file (a collection holds several; a plain font file has only face 0).
struct FontFace {
    std::filesystem::path file;
    int face = 0;

    bool operator==(const FontFace&) const = default;
};

// The Japanese font files to try, best first. Only the first one that can be read is used.
std::vector<FontFace> japanese_font_candidates();

// For each character, a system font face with an outline glyph for it, or nothing when the system has none (or
// offers no lookup). One answer per character, in the same order.
std::vector<std::optional<FontFace>> fonts_for_characters(std::span<const char32_t> characters);

}  // namespace zanfer::platform
