#include "gui/glyph_coverage.h"

namespace zanfer::gui {

void note_text(std::string_view /*utf8*/) {}

}  // namespace zanfer::gui
