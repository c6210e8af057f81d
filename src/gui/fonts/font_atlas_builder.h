// Bakes ImGui's font atlas as ImGui's own stb_truetype builder does, but keeps every rasterized glyph: a rebuild
// for a few new characters rasterizes only those and repacks the rest, and the first bake rasterizes on several
// threads. Used for the atlas that load_fonts() fills.
#pragma once

#include "imgui.h"

namespace zanfer::gui {

// The builder to set as ImFontAtlas::FontBuilderIO. Font sources with oversampling or a rasterizer multiplier
// are handed to ImGui's own builder.
const ImFontBuilderIO* caching_font_builder();

// Drops every kept glyph: the fonts' data is about to be replaced, and kept glyphs are known by the address of
// their font data.
void clear_glyph_cache();

}  // namespace zanfer::gui
