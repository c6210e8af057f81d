#include "gui/display_scale.h"

#include "gui/fonts/fonts.h"
#include "gui/fonts/points.h"
#include "imgui.h"

namespace zanfer::gui {

void apply_display_scale(float scale) {
    // From the default style each time: growing the current one again would pile up the rounding of every step.
    ImGuiStyle style;
    scale_style(style, scale);
    ImGui::GetStyle() = style;
    set_points_scale(scale);
    set_font_scale(scale);
}

}  // namespace zanfer::gui
