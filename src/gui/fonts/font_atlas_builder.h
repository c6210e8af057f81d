// Bakes ImGui's font atlas as ImGui's own stb_truetype builder does, but keeps every rasterized glyph: a rebuild
// for a few new characters rasterizes only those and repacks the rest, and the first bake rasterizes on several
// threads. Used for the atlas that load_fonts() fills. IMGUI_186: ImGui bakes every glyph of an atlas at once and
// again at each rebuild; the growing font set (fonts.h) rebuilds it often.
#pragma once

#include <memory>
#include <span>

#include "imgui.h"

namespace zanfer::gui {

struct SourceGlyphs;

// Glyphs of one font source at one size, rasterized apart from the builder's cache.
struct PreparedGlyphs {
    PreparedGlyphs();
    PreparedGlyphs(const PreparedGlyphs& other) = delete;
    PreparedGlyphs& operator=(const PreparedGlyphs& other) = delete;
    PreparedGlyphs(PreparedGlyphs&& other) noexcept;
    PreparedGlyphs& operator=(PreparedGlyphs&& other) noexcept;
    ~PreparedGlyphs();

    std::unique_ptr<SourceGlyphs> glyphs;
};

// Rasterizes the characters of `codepoints` that the font has, for the source with this data, face number and
// size (ImFontConfig's FontData, FontNo and SizePixels). Safe on any thread while the builder works on another:
// it only reads the font data and writes glyphs of its own.
PreparedGlyphs prepare_glyphs(std::span<const unsigned char> data, int face, float size,
                              std::span<const ImWchar> codepoints);

// Gives prepared glyphs to the cache, between frames: a later build of that source takes them instead of
// rasterizing. The data they were prepared from must still be a source's (clear_glyph_cache was not called
// since).
void adopt_glyphs(PreparedGlyphs prepared);

// The builder to set as ImFontAtlas::FontBuilderIO. Font sources with oversampling or a rasterizer multiplier
// are handed to ImGui's own builder.
const ImFontBuilderIO* caching_font_builder();

// Drops every kept glyph: the fonts' data is about to be replaced, and kept glyphs are known by the address of
// their font data.
void clear_glyph_cache();

}  // namespace zanfer::gui
