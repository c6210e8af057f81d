// The keyboard as on a desktop: ImGui's navigation on, Tab stopping at every control, and the dialogs' Escape
// (close) and Enter (their main action, or the button the focus is on).
#pragma once

#include "imgui.h"

namespace zanfer::gui {

// Once, for the context the window draws with: Tab, Shift+Tab and the arrows move a visible focus, Space presses
// the control it is on.
void use_keyboard_navigation(ImGuiIO& io);

// At the start of every frame, right after ImGui::NewFrame: Tab stops at every control of the window with the
// focus, buttons and boxes too, not only at text fields, and goes on from the control the focus is on.
void tab_through_every_control();
// At the end of every frame, once every window is drawn: a Tab forward from a focus whose control this frame did
// not draw (one of the other tab, or one a closed dialog gave the focus back to) starts again at the first control.
void end_tab_through_every_control();

// ImGui::Begin, with the window's title-bar buttons out of Tab's way (a system dialog's close box is no stop).
bool begin_window_with_tab_stops_in_content(const char* name, bool* open, ImGuiWindowFlags flags);

// A dialog's keys, read inside its window (after its Begin, before its End), only while it has the focus.
class DialogKeys {
  public:
    DialogKeys();

    // ImGui::Button that Enter also presses while Tab's focus is on it.
    bool button(const char* label);
    // Escape: the dialog closes as its close button closes it (a text field being edited included).
    bool escape() const { return escape_; }
    // Enter for the dialog's main action: not while a text field has the keyboard (Enter is the field's own, see
    // left_field_with_enter), nor when it pressed the button the focus is on.
    bool enter() const { return enter_ && !taken_; }

  private:
    bool escape_ = false;
    bool enter_ = false;
    bool taken_ = false;
};

// Enter ended the editing of the single-line field just drawn (ImGui lets the field go); a dialog takes it for its
// main action, as a system dialog does.
bool left_field_with_enter();

}  // namespace zanfer::gui
