// Small layout pieces the views share.
#pragma once

#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "imgui.h"

namespace zanfer::gui {

// Extra space of `height` points before the next item, on top of the style's item spacing (a Dummy would add the
// spacing twice).
inline void vertical_space(float height) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points(height)); }

// Cell padding, in pixels, of a grid drawn as an ImGui table whose cells stand `spacing_x` × `spacing_y` points
// apart: a table pads each side of a cell, so the padding is half the distance between neighbouring cells.
inline ImVec2 grid_cell_padding(float spacing_x, float spacing_y) {
    return {points(spacing_x) / 2.0F, points(spacing_y) / 2.0F};
}

// Starts a grid row: the label in the first column, lined up with the field that follows in the second.
inline void grid_label(const char* text) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    label(text);
    ImGui::TableNextColumn();
}

}  // namespace zanfer::gui
