#include "gui/views/edit_file_view.h"

#include <string>

#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/cause_line.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/password_field.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "imgui_stdlib.h"

namespace zanfer::gui {
namespace {

constexpr float EDIT_FIELD_WIDTH = 260.0F;  // points
constexpr int ALLOWLIST_ROWS = 3;
constexpr const char* PASSWORD_HINT = "空白で変更なし / 削除するにはスペース一つ入力";
constexpr const char* ALLOWLIST_HINT = "例: 203.0.113.1\n192.168.1.0/24";

// IMGUI_186: the multi-line field has no hint: it is drawn over the field, in the hint colour, while it is empty.
void multiline_with_hint(const char* id, std::string& text, const char* hint, int rows) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(rows) + style.FramePadding.y * 2.0F;
    ImGui::InputTextMultiline(id, &text, ImVec2(points(EDIT_FIELD_WIDTH), height));
    note_text(text);
    if (text.empty()) {
        note_text(hint);
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        const ImVec4 clip(min.x, min.y, max.x, max.y);
        ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                                            ImVec2(min.x + style.FramePadding.x, min.y + style.FramePadding.y),
                                            ImGui::GetColorU32(ImGuiCol_TextDisabled), hint, nullptr, 0.0F, &clip);
    }
}

// True when the form is to be saved: "💾 保存", or Enter in a single-line field or on none (the allow-list's Enter
// is its next line).
bool draw_edit_form(const EditState& edit, EditDraft& draft, DialogKeys& keys) {
    bool save = false;
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, grid_cell_padding(8.0F, 6.0F));
    if (ImGui::BeginTable("##edit_grid", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX)) {
        grid_label("コメント:");
        ImGui::SetNextItemWidth(points(EDIT_FIELD_WIDTH));
        ImGui::InputText("##comment", &draft.comment);
        save = left_field_with_enter();
        note_text(draft.comment);

        grid_label("DLパスワード:");
        ImGui::SetNextItemWidth(points(EDIT_FIELD_WIDTH));
        password_field("##password", PASSWORD_HINT, draft.password);
        save = left_field_with_enter() || save;

        grid_label("IP制限\n（1行1件）:");
        multiline_with_hint("##ip_allowlist", draft.ip_text, ALLOWLIST_HINT, ALLOWLIST_ROWS);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    vertical_space(8.0F);
    // One update at a time: the button stays off until the save is answered.
    ImGui::BeginDisabled(edit.saving);
    save = keys.button("💾 保存") || save;
    ImGui::EndDisabled();
    if (edit.saving) {
        ImGui::SameLine();
        spinner();
    }
    // The status line reports the failed save; the form says why where the user is looking.
    cause_line(edit.failure_cause);
    return (save || keys.enter()) && !edit.saving;
}

}  // namespace

EditFileClicks draw_edit_file_view(const UploaderApp& app, Drafts& drafts) {
    EditFileClicks clicks;
    if (!app.state().edit) {
        return clicks;
    }
    bool window_open = true;
    if (begin_dialog("ファイル設定を編集", window_open)) {
        DialogKeys keys;
        clicks.save = draw_edit_form(*app.state().edit, drafts.edit, keys);
        clicks.closed = keys.escape();
    }
    ImGui::End();
    clicks.closed = clicks.closed || !window_open;
    return clicks;
}

void apply(UploaderApp& app, const EditFileClicks& clicks) {
    if (clicks.save) {
        app.save_edit();
    }
    if (clicks.closed) {
        app.close_edit();
    }
}

}  // namespace zanfer::gui
