// ImGui's test-engine item hooks (compiled in through IMGUI_ENABLE_TEST_ENGINE). ImGui calls them only while a
// driver has switched them on; they forward every item to the driver's listener.
#include "gui/shell/item_hooks.h"

#include <cstdarg>
#include <string>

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

void report_text_item(std::string_view text) {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (current_listener == nullptr || context == nullptr || context->CurrentWindow == nullptr) {
        return;
    }
    const ImGuiID id = ImHashStr(text.data(), text.size(), context->CurrentWindow->IDStack.back());
    const ImRect& box = context->LastItemData.Rect;
    current_listener->item_added(id, box.Min, box.Max);
    current_listener->item_info(id, std::string(text).c_str(), 0);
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
