// Characters the window has been asked to draw: texts pass through note_text(), and the font set adds the
// glyphs it lacks between frames.
#pragma once

#include <string_view>

namespace zanfer::gui {

// Records the characters of a UTF-8 text that the font atlas does not hold yet. Cheap for known characters.
void note_text(std::string_view utf8);

}  // namespace zanfer::gui
