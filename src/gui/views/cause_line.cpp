/*
 * Draws a known failure cause as a small grey line and tells that line's height without drawing
 * it.
 */
#include "gui/views/cause_line.h"

#include "gui/fonts/text_styles.h"
#include "gui/views/palette.h"
#include "gui/views/view_text.h"
#include "imgui.h"

namespace zanfer::gui {

void cause_line(api::FailureCause cause) {
    const std::string_view text = cause_text(cause);
    if (!text.empty()) {
        label(text, TextStyle::Note, grey());
    }
}

float cause_line_height(api::FailureCause cause) {
    if (cause_text(cause).empty()) {
        return 0.0F;
    }
    const ImFont* font = style_font(TextStyle::Note);
    // Worked out from the font itself, which need not be the current one: size 12 at scale 1 and
    // global scale 1.5 gives 18.
    return font->FontSize * font->Scale * ImGui::GetIO().FontGlobalScale;
}

}  // namespace zanfer::gui
