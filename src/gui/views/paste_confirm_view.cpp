/*
 * Asks for a yes or no before pasted files go up, in two steps. The draw function reads the app
 * through a const reference and only records what was pressed; apply then turns that record into
 * one call on the app. With no paste waiting, nothing is drawn and the empty record makes apply do
 * nothing.
 */
#include "gui/views/paste_confirm_view.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "gui/fonts/text_styles.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "imgui.h"
#include "platform/files/path_text.h"

namespace zanfer::gui {

PasteConfirmClicks draw_paste_confirm_view(const UploaderApp& app) {
    PasteConfirmClicks clicks;
    if (!app.state().paste_confirm) {
        return clicks;
    }
    bool window_open = true;
    if (begin_dialog("アップロードの確認", window_open)) {
        DialogKeys keys;
        const PasteConfirm& confirm = *app.state().paste_confirm;
        label(paste_question(confirm.files.size()));
        vertical_space(4.0F);
        // Whole paths: where a file lies (~/.ssh) tells more than its name.
        const std::size_t listed = std::min(confirm.files.size(), PASTE_LISTED_FILES);
        for (std::size_t i = 0; i < listed; ++i) {
            label(pasted_path_line(platform::path_text(confirm.files[i])));
        }
        if (const std::string more = paste_more_text(confirm.files.size()); !more.empty()) {
            label(more);
        }
        vertical_space(8.0F);
        clicks.confirmed = keys.button("アップロード");
        ImGui::SameLine();
        clicks.cancelled = keys.button("キャンセル");
        clicks.confirmed = clicks.confirmed || keys.enter();
        clicks.cancelled = clicks.cancelled || keys.escape();
    }
    // Stands outside the if: ImGui wants an End for every Begin, even when the window's content is
    // skipped.
    ImGui::End();
    clicks.closed = !window_open;
    return clicks;
}

void apply(UploaderApp& app, const PasteConfirmClicks& clicks) {
    // Confirming wins when both came in one frame, so a single record never both confirms and
    // cancels.
    if (clicks.confirmed) {
        app.confirm_paste();
    } else if (clicks.cancelled || clicks.closed) {
        app.cancel_paste();
    }
}

}  // namespace zanfer::gui
