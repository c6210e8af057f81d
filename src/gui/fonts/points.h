// Every size the window chooses is in logical points: points() turns one into pixels at the display's scale, which
// the window sets once before its first frame. Views write points only; this is where they become pixels.
#pragma once

#include "imgui.h"

namespace zanfer::gui {

// The scale points() multiplies by: 1 until set (headless tests, a display without a scale).
void set_points_scale(float scale);
float points_scale();

// A length of `value` logical points, in pixels at the current scale.
float points(float value);
ImVec2 points(float x, float y);

// Grows an ImGui style made at scale 1 by `scale`: its paddings, spacings and roundings (ImGui's ScaleAllSizes)
// and, unlike ScaleAllSizes, its border widths, so outlines keep their weight next to the grown text.
void scale_style(ImGuiStyle& style, float scale);

}  // namespace zanfer::gui
