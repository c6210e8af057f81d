#include "gui/fonts/font_probe.h"

#include <climits>
#include <utility>

// ImGui's own copy of stb_truetype, compiled privately here: imgui_draw.cpp keeps its copy static too.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"

namespace zanfer::gui {

struct FontProbe::Info {
    stbtt_fontinfo font{};
};

std::optional<FontProbe> FontProbe::open(std::span<const unsigned char> data, int face) {
    // stb_truetype reads offsets without bounds checks: too short a buffer is no font.
    if (data.size() < 12 || data.size() > static_cast<std::size_t>(INT_MAX) || face < 0) {
        return std::nullopt;
    }
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), face);
    if (offset < 0) {
        return std::nullopt;
    }
    auto info = std::make_unique<Info>();
    if (stbtt_InitFont(&info->font, data.data(), offset) == 0) {
        return std::nullopt;
    }
    return FontProbe(std::move(info));
}

FontProbe::FontProbe(std::unique_ptr<Info> info) : info_(std::move(info)) {}
FontProbe::FontProbe(FontProbe&& other) noexcept = default;
FontProbe& FontProbe::operator=(FontProbe&& other) noexcept = default;
FontProbe::~FontProbe() = default;

bool FontProbe::has_glyph(char32_t character) const {
    return character <= 0x10FFFF && stbtt_FindGlyphIndex(&info_->font, static_cast<int>(character)) != 0;
}

}  // namespace zanfer::gui
