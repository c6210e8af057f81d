// The dialogs' windows: ordinary ImGui windows over the panels, centred on the main window, sized by their content.
#pragma once

#include "imgui.h"

namespace zanfer::gui {

inline constexpr ImGuiWindowFlags DIALOG_FLAGS = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoSavedSettings;

// Begins a dialog centred on the window; `window_open` turns false when its close button is clicked. The caller
// ends it (ImGui::End) whatever this returns. True when its content is to be drawn.
bool begin_dialog(const char* title, bool& window_open);

}  // namespace zanfer::gui
