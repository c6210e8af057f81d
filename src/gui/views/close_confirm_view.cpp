/*
 * Asks whether to end the running uploads. Drawing only collects the answer from a const app;
 * apply() then acts on it, and without an answer the question stays for the next frame.
 */
#include "gui/views/close_confirm_view.h"

#include "gui/fonts/text_styles.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/view_layout.h"
#include "imgui.h"

namespace zanfer::gui {

CloseConfirmClicks draw_close_confirm_view(const UploaderApp& app) {
    CloseConfirmClicks clicks;
    if (!app.state().close_question) {
        return clicks;
    }
    bool window_open = true;
    if (begin_dialog("終了の確認", window_open)) {
        DialogKeys keys;
        label(CLOSE_QUESTION);
        vertical_space(8.0F);
        clicks.confirmed = keys.button("終了する");
        ImGui::SameLine();
        clicks.cancelled = keys.button("キャンセル");
        clicks.confirmed = clicks.confirmed || keys.enter();
        clicks.cancelled = clicks.cancelled || keys.escape();
    }
    ImGui::End();
    // begin_dialog clears window_open itself, so this is read whether or not the content was
    // drawn.
    clicks.cancelled = clicks.cancelled || !window_open;
    return clicks;
}

void apply(UploaderApp& app, const CloseConfirmClicks& clicks) {
    // Confirming wins when one frame brings both answers, such as Enter and Escape together.
    if (clicks.confirmed) {
        app.confirm_close();
    } else if (clicks.cancelled) {
        app.cancel_close();
    }
}

}  // namespace zanfer::gui
