#include "gui/views/dialog_window.h"

namespace zanfer::gui {

bool begin_dialog(const char* title, bool& window_open) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5F, 0.5F));
    return ImGui::Begin(title, &window_open, DIALOG_FLAGS);
}

}  // namespace zanfer::gui
