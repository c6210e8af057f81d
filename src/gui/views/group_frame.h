// A group frame: ImGui has no group box, so this one draws an outline (the style's border colour and frame
// rounding, no fill) around what its body draws, with an inner margin on every side.
#pragma once

#include <functional>

namespace zanfer::gui {

constexpr float GROUP_FRAME_MARGIN = 6.0F;  // points

// Draws `body` as one group, `inner_margin` points inside an outline; the whole frame is one item afterwards
// (ImGui::GetItemRectMin/Max give its outer box, SameLine works after it).
void group_frame(const std::function<void()>& body, float inner_margin = GROUP_FRAME_MARGIN);

}  // namespace zanfer::gui
