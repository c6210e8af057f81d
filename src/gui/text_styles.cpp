/*
 * Draws text in a style's font and colour, where every style resolves to ImGui's current font and
 * text colour.
 */
#include "gui/text_styles.h"

#include "gui/glyph_coverage.h"

namespace zanfer::gui {

ImFont* style_font(TextStyle /*style*/) { return ImGui::GetFont(); }

ImVec4 style_colour(TextStyle /*style*/) { return ImGui::GetStyleColorVec4(ImGuiCol_Text); }

ImVec4 rgb(int red, int green, int blue, int alpha) {
    // 160 becomes about 0.627; values outside 0 to 255 are not clamped.
    return {static_cast<float>(red) / 255.0F, static_cast<float>(green) / 255.0F, static_cast<float>(blue) / 255.0F,
            static_cast<float>(alpha) / 255.0F};
}

void label(std::string_view text, TextStyle style, std::optional<ImVec4> colour) {
    note_text(text);
    ImGui::PushFont(style_font(style));
    ImGui::PushStyleColor(ImGuiCol_Text, colour.value_or(style_colour(style)));
    // A string_view may lack a terminating null, so its end is passed.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace zanfer::gui
