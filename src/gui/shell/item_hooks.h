// Where ImGui's item hooks go: a test driver registers a listener to learn every item's id, box and label.
#pragma once

#include "imgui.h"

namespace zanfer::gui {

class ItemHookListener {
  public:
    virtual ~ItemHookListener() = default;
    virtual void item_added(ImGuiID id, ImVec2 min, ImVec2 max) = 0;
    virtual void item_info(ImGuiID id, const char* label, int status_flags) = 0;
};

// Switches the hooks of the current ImGui context on (a listener) or off (nullptr).
void set_item_hook_listener(ItemHookListener* listener);

}  // namespace zanfer::gui
