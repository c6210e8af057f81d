/*
 * Centres the next window, then begins it with the dialogs' shared flags.
 */
#include "gui/views/dialog_window.h"

#include "gui/views/keyboard.h"

namespace zanfer::gui {

bool begin_dialog(const char* title, bool& window_open) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Set again every frame, since the dialog's automatic size or the main window's may change.
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5F, 0.5F));
    return begin_window_with_tab_stops_in_content(title, &window_open, DIALOG_FLAGS);
}

}  // namespace zanfer::gui
