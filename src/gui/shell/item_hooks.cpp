// ImGui's test-engine item hooks (compiled in through IMGUI_ENABLE_TEST_ENGINE). ImGui calls them only while a
// driver has switched them on; they forward every item to the driver's listener.
#include "gui/shell/item_hooks.h"

#include <cstdarg>

#include "imgui_internal.h"

namespace zanfer::gui {
namespace {
ItemHookListener* current_listener = nullptr;
}  // namespace

void set_item_hook_listener(ItemHookListener* listener) {
    current_listener = listener;
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::GetCurrentContext()->TestEngineHookItems = listener != nullptr;
    }
}

}  // namespace zanfer::gui

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* /*ctx*/, const ImRect& bb, ImGuiID id) {
    if (zanfer::gui::current_listener != nullptr) {
        zanfer::gui::current_listener->item_added(id, bb.Min, bb.Max);
    }
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* /*ctx*/, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
    if (zanfer::gui::current_listener != nullptr) {
        zanfer::gui::current_listener->item_info(id, label != nullptr ? label : "", flags);
    }
}

void ImGuiTestEngineHook_Log(ImGuiContext* /*ctx*/, const char* /*fmt*/, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext* /*ctx*/, ImGuiID /*id*/) { return nullptr; }
