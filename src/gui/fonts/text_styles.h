// The window's text styles, defined once: which font and size each style draws with, and the labels that use
// them. Text that comes from data (file names, messages, URLs) goes through these labels so that the font atlas
// learns the characters it has to draw.
#pragma once

#include <optional>
#include <string_view>

#include "imgui.h"

namespace zanfer::gui {

enum class TextStyle {
    Body,       // ordinary text, buttons, fields
    Heading,    // the top bar's program name
    Small,      // the version next to it
    Strong,     // file names, column titles, the account name
    Monospace,  // the API key
    Overlay,    // the drop overlay's text, 24 points
    Note,       // the line under a failure that names its cause, 14 points
};

// The size of a style's font in logical points, before the display's scale.
float style_font_size(TextStyle style);
// The style whose font a style draws with: Strong draws with Body's font (ImGui has no bold), the others with
// their own.
TextStyle font_owner(TextStyle style);

// The font a style draws with; ImGui's current font when the styles are not loaded (headless tests).
ImFont* style_font(TextStyle style);
// The text colour of a style (Strong is brighter than Body), from the current ImGui style.
ImVec4 style_colour(TextStyle style);

// Colours are given as 0..255 components.
ImVec4 rgb(int red, int green, int blue, int alpha = 255);

// A label in a style, in the style's colour unless one is given; drawn in visual order (bidi_text.h).
void label(std::string_view logical, TextStyle style = TextStyle::Body, std::optional<ImVec4> colour = std::nullopt);

}  // namespace zanfer::gui
