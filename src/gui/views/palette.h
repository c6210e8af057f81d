// The colours the views give their texts beyond the style's own.
#pragma once

#include "gui/fonts/text_styles.h"
#include "imgui.h"

namespace zanfer::gui {

// Failures, and what cannot be undone.
inline ImVec4 red() { return rgb(255, 0, 0); }

// Hints, notes, and what is out of play (an expired file, a cancelled upload): present, but not asking for a look.
inline ImVec4 grey() { return rgb(160, 160, 160); }

}  // namespace zanfer::gui
