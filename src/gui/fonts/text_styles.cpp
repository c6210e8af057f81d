#include "gui/fonts/text_styles.h"

#include "gui/fonts/bidi_text.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/shell/item_hooks.h"
#include "imgui_internal.h"

namespace zanfer::gui {

float style_font_size(TextStyle style) {
    // Close to the desktop toolkits' defaults, a little larger for body text because kanji lose their strokes
    // below about 15 px.
    switch (style) {
        case TextStyle::Body:
        case TextStyle::Strong:
            return 16.0F;
        case TextStyle::Heading:
            return 21.0F;
        case TextStyle::Small:
            return 12.0F;
        case TextStyle::Monospace:
            return 15.0F;
        case TextStyle::Overlay:
            return 24.0F;
        case TextStyle::Note:
            // Smaller than the message above it, yet large enough for kanji to keep their strokes.
            return 14.0F;
    }
    return 16.0F;
}

TextStyle font_owner(TextStyle style) { return style == TextStyle::Strong ? TextStyle::Body : style; }

ImFont* style_font(TextStyle style) {
    ImFont* font = loaded_font(font_owner(style));
    return font != nullptr ? font : ImGui::GetFont();
}

ImVec4 style_colour(TextStyle style) {
    const ImVec4 text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    if (style != TextStyle::Strong) {
        return text;
    }
    // Half-way from the theme's text colour to the extreme on its side: white on a dark theme, black on a light.
    const float luminance = 0.299F * text.x + 0.587F * text.y + 0.114F * text.z;
    const float target = luminance >= 0.5F ? 1.0F : 0.0F;
    return {(text.x + target) / 2.0F, (text.y + target) / 2.0F, (text.z + target) / 2.0F, text.w};
}

ImVec4 rgb(int red, int green, int blue, int alpha) {
    return {static_cast<float>(red) / 255.0F, static_cast<float>(green) / 255.0F, static_cast<float>(blue) / 255.0F,
            static_cast<float>(alpha) / 255.0F};
}

void label(std::string_view logical, TextStyle style, std::optional<ImVec4> colour) {
    // Names and messages of right-to-left scripts are drawn in their visual order, Arabic joined.
    const std::string_view text = visual_label(logical);
    ImGui::PushFont(style_font(style));
    // After PushFont: the characters are checked against the font that draws them.
    note_text(text);
    const ImVec4 drawn = colour.value_or(style_colour(style));
    ImGui::PushStyleColor(ImGuiCol_Text, drawn);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    report_text_item(text);
    // ImGui has no bold and ImGui's default themes already draw text in pure white or black, so a colour alone
    // cannot stand out: strong text is struck twice, one point apart. Wrapped text is left single, since its
    // line breaks are ImGui's to place.
    if (style == TextStyle::Strong && ImGui::GetCurrentWindowRead()->DC.TextWrapPos < 0.0F) {
        const ImVec2 at = ImGui::GetItemRectMin();
        ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + points(1.0F), at.y), ImGui::GetColorU32(drawn), text.data(),
                                            text.data() + text.size());
    }
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace zanfer::gui
