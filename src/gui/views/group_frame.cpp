#include "gui/views/group_frame.h"

#include "gui/fonts/points.h"
#include "imgui.h"

namespace zanfer::gui {

void group_frame(const std::function<void()>& body, float inner_margin) {
    const float margin = points(inner_margin);
    const ImVec2 outer_min = ImGui::GetCursorScreenPos();
    ImGui::BeginGroup();
    ImGui::SetCursorScreenPos(ImVec2(outer_min.x + margin, outer_min.y + margin));
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    // The margin below and to the right is an invisible item at the body's far corner, so the outer group (and
    // the layout after it) counts it.
    const ImVec2 inner_max = ImGui::GetItemRectMax();
    ImGui::SetCursorScreenPos(inner_max);
    ImGui::Dummy(ImVec2(margin, margin));
    ImGui::EndGroup();

    // No fill, so the outline can go on top of the body without hiding it.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float border = style.FrameBorderSize > 0.0F ? style.FrameBorderSize : points(1.0F);
    ImGui::GetWindowDrawList()->AddRect(outer_min, ImGui::GetItemRectMax(), ImGui::GetColorU32(ImGuiCol_Border),
                                        style.FrameRounding, ImDrawFlags_None, border);
}

}  // namespace zanfer::gui
