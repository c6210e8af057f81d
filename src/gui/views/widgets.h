// The few widgets ImGui 1.86 lacks, kept small.
#pragma once

#include <string_view>

namespace zanfer::gui {

// Asks the shell for another frame soon: animated widgets call it while they are drawn (visible).
void request_animation_frame();
// True once since the last call when an animation frame was requested; the shell's loop reads it.
bool take_animation_request();

// IMGUI_186: a link drawn in the link colour, underlined while hovered. True when clicked; the caller opens it.
bool hyperlink(std::string_view text);
// A small rotating arc, one text line high.
void spinner();
// A progress bar whose fill stripes move while it is drawn; `text` is drawn over it.
void animated_progress_bar(float fraction, std::string_view text, float width = -1.0F);
// A small button, its text known to the glyph coverage.
bool small_button(const char* text);

// A small button that takes no click of the pointer until it has stood where it is, unmoved, for the double-click
// time (button_arrival.h). `place` names where it stands within the current id scope: buttons that take turns at one
// place share it, so the one that appears there is new even though the place is not.
bool settled_small_button(const char* label, std::string_view place);

}  // namespace zanfer::gui
