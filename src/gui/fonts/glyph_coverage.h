// Characters the window has been asked to draw: texts pass through note_text(), and the font set adds the
// glyphs it lacks between frames.
#pragma once

#include <string_view>
#include <vector>

struct ImFont;

namespace zanfer::gui {

// Records the characters of a UTF-8 text that the current font does not hold yet, each once. Cheap for known
// characters: no allocation, one table look-up per character. Does nothing without an ImGui context.
void note_text(std::string_view utf8);
// The same for text that `font` draws rather than the current font (a draw list's AddText with a font of its own).
void note_text(std::string_view utf8, const ImFont* font);

// The font set's side. Whether characters were noted since the last take.
bool characters_noted();
// The characters noted since the last take, in the order they were first seen; the list is emptied.
std::vector<char32_t> take_noted_characters();
// Starts over for a new font set: every character may be noted again.
void reset_noted_characters();

}  // namespace zanfer::gui
