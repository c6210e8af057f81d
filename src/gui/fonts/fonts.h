// The window's font set: the system's Japanese font first, then the cut of Noto Sans CJK JP built into the
// executable, which holds the window's own texts where the system has no Japanese font, ImGui's default font for
// Latin-1, the symbols built into the executable, and system fonts found later for characters none of them has.
// One ImGui font per text style size, baked small and grown between frames as texts need more characters.
// IMGUI_186: ImGui's fonts hold the glyphs baked into the atlas beforehand and no others; the growing, with the
// atlas uploaded again by the shell, makes up for glyphs loaded as they are drawn.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "gui/fonts/text_styles.h"
#include "imgui.h"
#include "platform/desktop/font_lookup.h"

namespace zanfer::gui {

// Fills the current ImGui context's font atlas and builds it; once, after the context exists and before the first
// frame. Needs no renderer: the shell uploads the atlas texture afterwards. The Japanese font is the first of the
// platform's candidates that can be read.
void load_fonts();
// The same with the Japanese font chosen from `candidates`.
void load_fonts(std::span<const platform::FontFace> candidates);

// When ordinary text gets the common Japanese characters (some 3,500 glyphs, most of a first bake's time): at
// once, or only at add_common_japanese, so that a window's first frame waits for no more than its own texts.
enum class CommonJapanese { AtOnce, Later };

// The same font set built into an atlas of its own, without an ImGui context: the window builds it on another
// thread while the window and its graphics context open. No ImGui context may exist until it returns (ImGui
// counts every allocation in the current context), and the set is the one later calls work on.
std::unique_ptr<ImFontAtlas> build_font_atlas(CommonJapanese common = CommonJapanese::AtOnce);
// Makes the current context, created with the atlas from build_font_atlas as its shared atlas, draw with the set:
// its default font, and the set forgotten when the context ends.
void use_font_set();

// Between frames: when texts drawn since the last call held characters the atlas lacks and a font has (or the
// scale changed), adds them, rebuilds the atlas and returns true. The caller then uploads the texture again and
// draws another frame soon: the frame just drawn showed those characters as ImGui's fallback glyph.
// Costs one check and no allocation when nothing is missing.
bool grow_fonts_if_needed();

// For a set built with CommonJapanese::Later: rasterizes the common Japanese characters of ordinary text on a
// thread of its own, so that the frames go on meanwhile (input, a close); calls `when_ready` on that thread once
// they are, and the next grow_fonts_if_needed adds them and rebuilds the atlas. Does nothing when they are there
// or on their way already.
void add_common_japanese(std::function<void()> when_ready = {});

// Once the renderer holds the atlas as a texture, gives back what only building it needed: the atlas's alpha copy
// and the RGBA copy made for the upload, five bytes a texel, which nothing reads until the atlas is rebuilt
// (grow_fonts_if_needed makes them anew from the glyph cache); and the font files' pages that the glyphs were
// read from, which the system reads again when a later growth needs them. Between frames; does nothing before
// the upload, inside a frame, or when nothing was built since the last call.
void release_build_memory();

// The display's scale (1 for 96 dpi); the fonts are baked at their sizes times this. Takes effect at load_fonts,
// or at the next grow_fonts_if_needed when the fonts are loaded already.
void set_font_scale(float scale);

// The font that load_fonts made for a style that owns one (see font_owner), or null when the current context's
// atlas was not filled by load_fonts.
ImFont* loaded_font(TextStyle style);

// Whether the loaded font set holds a Japanese font from the candidates.
bool japanese_font_loaded();

}  // namespace zanfer::gui
