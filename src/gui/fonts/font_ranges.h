// The characters each font size is baked with. The atlas starts small (start-up time grows with every glyph
// baked) and grows by the characters that texts turn out to need.
#pragma once

#include <span>
#include <vector>

#include "imgui.h"

namespace zanfer::gui {

// The characters of the window's own texts (ui_characters.txt): printable ASCII, the Japanese characters its
// labels use and its symbols. Zero-terminated pairs of first and last character, as ImGui takes glyph ranges.
std::span<const ImWchar> ui_ranges();
// The same without the characters beyond U+FFFF (the symbols of the buttons, which only ordinary text draws).
// ImGui gives every font a lookup table as long as its highest character, 8 bytes an entry: 1 MB for a font that
// holds U+1F512, half that for one that stops at U+FFFF.
std::span<const ImWchar> ui_ranges_below_symbols();
// For ordinary text, where file names and messages show: the window's own characters, Latin-1, general
// punctuation, kana, full-width forms and ImGui's set of common Japanese ideographs.
std::span<const ImWchar> body_ranges();

// Every character of zero-terminated ranges, in order.
std::vector<ImWchar> characters_of(std::span<const ImWchar> ranges);

// `base` together with each of `extra`, merged into sorted, non-overlapping, zero-terminated ranges.
std::vector<ImWchar> ranges_with(std::span<const ImWchar> base, std::span<const char32_t> extra);

}  // namespace zanfer::gui
