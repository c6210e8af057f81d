#include "gui/views/keyboard.h"

#include "imgui_internal.h"

namespace zanfer::gui {
namespace {

bool enter_pressed() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

// The focus shows on a control: Tab or the arrows led it there, and the mouse has not hidden it since.
bool focus_shown() {
    const ImGuiContext& g = *GImGui;
    return g.NavId != 0 && !g.NavDisableHighlight;
}

}  // namespace

void use_keyboard_navigation(ImGuiIO& io) { io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard; }

void tab_through_every_control() {
    ImGuiContext& g = *GImGui;
    if (!g.NavMoveScoringItems || (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) == 0) {
        return;
    }
    // IMGUI_186: Tab's request stops only at items that take typed input; one made as the focus API makes it takes
    // every item, as Tab does from 1.88 on. ImGui has just made this frame's request, and no item has been
    // weighed against it yet.
    g.NavMoveFlags |= ImGuiNavMoveFlags_FocusApi;
    // It also starts again from the first item whenever no text field is active, which a focus on a button
    // never is: from a focus that shows, Tab goes on to the next.
    if (g.NavTabbingDir == 0 && focus_shown()) {
        g.NavTabbingDir = +1;
    }
}

void end_tab_through_every_control() {
    ImGuiContext& g = *GImGui;
    const bool tabbing_on =
        g.NavMoveScoringItems && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0 && g.NavTabbingDir == +1;
    // IMGUI_186: Tab forward goes on from the item after the focus, or round to the first from the last; from an
    // item never drawn it finds none and the focus stays where no control is. Counted as from the last item, it
    // goes round to the first this frame found.
    if (tabbing_on && !g.NavIdIsAlive && g.NavMoveResultLocal.ID == 0) {
        g.NavTabbingCounter = 1;
    }
}

bool begin_window_with_tab_stops_in_content(const char* name, bool* open, ImGuiWindowFlags flags) {
    ImGuiContext& g = *GImGui;
    // The title bar's buttons are items of the window's menu layer, which Tab's focus-API request would stop at:
    // it weighs them as ordinary items while Begin draws them.
    const ImGuiNavMoveFlags tabbing = g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi;
    const bool tabbing_every_item = g.NavMoveScoringItems && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0;
    if (tabbing_every_item) {
        g.NavMoveFlags &= ~ImGuiNavMoveFlags_FocusApi;
    }
    const bool shown = ImGui::Begin(name, open, flags);
    if (tabbing_every_item) {
        g.NavMoveFlags |= tabbing;
    }
    return shown;
}

DialogKeys::DialogKeys() {
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        return;
    }
    escape_ = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // ImGui says whether a field had the keyboard when the key came (it tells of the frame before).
    enter_ = enter_pressed() && !ImGui::GetIO().WantTextInput;
}

bool DialogKeys::button(const char* label) {
    const bool clicked = ImGui::Button(label);
    const bool enabled = (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0;
    if (enter_ && enabled && ImGui::IsItemFocused() && focus_shown()) {
        taken_ = true;
        return true;
    }
    return clicked;
}

bool left_field_with_enter() { return ImGui::IsItemDeactivated() && enter_pressed(); }

}  // namespace zanfer::gui
