// Choosing the Japanese font: the first candidate file that can be read wins, and no later candidate is opened.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "platform/desktop/font_lookup.h"
#include "platform/files/mapped_file.h"

namespace zanfer::gui {

using FontBytes = std::span<const unsigned char>;

// The bytes of a candidate, or nothing when it cannot be read (missing, no permission, read error, not a font).
using FontFileReader = std::function<std::optional<FontBytes>(const platform::FontFace&)>;

struct ChosenFont {
    platform::FontFace face;
    FontBytes bytes;
};

// Tries the candidates in order and stops at the first that `read` gives bytes for.
std::optional<ChosenFont> choose_font(std::span<const platform::FontFace> candidates, const FontFileReader& read);

// The file mapped into memory, when it can be read and holds face `face` of a font the atlas can bake. Mapped
// rather than read into a buffer of our own: copying a CJK collection of 20 MB cost more start-up time than
// baking the glyphs.
std::optional<platform::MappedFile> open_font_file(const platform::FontFace& face);

}  // namespace zanfer::gui
