#include "gui/fonts/points.h"

namespace zanfer::gui {
namespace {

// Only the GUI thread draws, and the scale is set before the first frame.
float current_scale = 1.0F;

}  // namespace

void set_points_scale(float scale) { current_scale = scale > 0.0F ? scale : 1.0F; }

float points_scale() { return current_scale; }

float points(float value) { return value * current_scale; }

ImVec2 points(float x, float y) { return {points(x), points(y)}; }

void scale_style(ImGuiStyle& style, float scale) {
    style.ScaleAllSizes(scale);
    style.WindowBorderSize *= scale;
    style.ChildBorderSize *= scale;
    style.PopupBorderSize *= scale;
    style.FrameBorderSize *= scale;
    style.TabBorderSize *= scale;
}

}  // namespace zanfer::gui
