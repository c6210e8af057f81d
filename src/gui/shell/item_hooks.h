// Where ImGui's item hooks go: a test driver registers a listener to learn every item's id, box and label.
#pragma once

#include <string_view>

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

// ImGui reports no item for plain text: a label just drawn reports itself, its text as its label and an id made
// from it, so that a driver finds the window's texts and their boxes as it finds its widgets. Nothing without a
// listener.
void report_text_item(std::string_view text);

}  // namespace zanfer::gui
