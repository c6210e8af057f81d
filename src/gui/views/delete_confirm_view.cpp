/*
 * Asks before a file is deleted and passes the answer on. The draw function shows the name held in
 * delete_confirm and reports the clicks without changing the app; apply() then confirms or
 * dismisses. A frame without an answer calls neither, so the question stays.
 */
#include "gui/views/delete_confirm_view.h"

#include "gui/fonts/bidi_text.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/palette.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "imgui.h"

namespace zanfer::gui {

DeleteConfirmClicks draw_delete_confirm_view(const UploaderApp& app) {
    DeleteConfirmClicks clicks;
    if (!app.state().delete_confirm) {
        return clicks;
    }
    bool window_open = true;
    if (begin_dialog("削除の確認", window_open)) {
        DialogKeys keys;
        // The name is an isolate: a Hebrew or Arabic name takes its direction from itself, the question stays
        // Japanese.
        label(delete_question(bidi_isolate(app.state().delete_confirm->filename)));
        label("この操作は元に戻せません。", TextStyle::Body, rgb(255, 255, 0));
        vertical_space(8.0F);
        // Pushed for this one button's label and popped before the next is drawn; left on the
        // stack, it would turn the text after it red too.
        ImGui::PushStyleColor(ImGuiCol_Text, red());
        clicks.confirmed = keys.button("削除する");
        ImGui::PopStyleColor();
        ImGui::SameLine();
        clicks.cancelled = keys.button("キャンセル");
        clicks.confirmed = clicks.confirmed || keys.enter();
        clicks.cancelled = clicks.cancelled || keys.escape();
    }
    ImGui::End();
    clicks.closed = !window_open;
    return clicks;
}

void apply(UploaderApp& app, const DeleteConfirmClicks& clicks) {
    // Tested first, so a frame that brings both Enter and Escape confirms the deletion.
    if (clicks.confirmed) {
        app.confirm_delete();
    } else if (clicks.cancelled || clicks.closed) {
        app.dismiss_delete();
    }
}

}  // namespace zanfer::gui
