#include "gui/views/settings_view.h"

#include <string>
#include <utility>

#include "gui/fonts/bidi_text.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/cause_line.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/palette.h"
#include "gui/views/password_field.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "imgui_stdlib.h"

namespace zanfer::gui {
namespace {

constexpr float SETTINGS_FIELD_WIDTH = 240.0F;  // points

// A text of the window's own or of the system's, wrapped at `width` from the cursor: the window follows its
// content, and a system's message may be long.
void wrapped_label(const std::string& text, float width, const ImVec4& colour) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    label(text, TextStyle::Body, colour);
    ImGui::PopTextWrapPos();
}

// What the last check found, while the fields are as it tried them.
void draw_check_outcome(const ConnectionCheck& check, const SettingsDraft& draft, float width) {
    if (!check.answered || check.tried_domain != draft.domain || check.tried_api_key != draft.api_key) {
        return;
    }
    if (!check.failure) {
        // The name is the service's text: an isolate, so that a right-to-left one keeps the sentence in order.
        wrapped_label(connection_ok_text(check.account.empty() ? std::string() : bidi_isolate(check.account)), width,
                      ImGui::GetStyleColorVec4(ImGuiCol_Text));
        return;
    }
    wrapped_label("エラー: " + check.failure->message, width, red());
    cause_line(check.failure->cause);
}

SettingsClicks draw_settings_form(const UploaderState& state, SettingsDraft& draft) {
    static const std::string domain_hint = std::string("例: ") + EXAMPLE_HOST;
    static const std::string key_hint = std::string(API_KEY_PREFIX) + "...";

    DialogKeys keys;
    SettingsClicks clicks;
    float form_width = points(SETTINGS_FIELD_WIDTH);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, grid_cell_padding(8.0F, 6.0F));
    if (ImGui::BeginTable("##settings_grid", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX)) {
        grid_label("ドメイン:");
        ImGui::SetNextItemWidth(points(SETTINGS_FIELD_WIDTH));
        note_text(domain_hint);
        // The window opens with the domain ready to be typed, at a first start above all, and a refused domain is
        // ready to be mended. The field takes the keyboard in the next frame, drawn at once: until then the
        // keyboard navigation would take a key such as End or Home for itself.
        if (ImGui::IsWindowAppearing() || std::exchange(draft.domain_refused, false)) {
            ImGui::SetKeyboardFocusHere();
            request_animation_frame();
        }
        ImGui::InputTextWithHint("##domain", domain_hint.c_str(), &draft.domain);
        clicks.save = left_field_with_enter();
        note_text(draft.domain);

        grid_label("APIキー:");
        ImGui::SetNextItemWidth(points(SETTINGS_FIELD_WIDTH));
        password_field("##api_key", key_hint.c_str(), draft.api_key);
        clicks.save = left_field_with_enter() || clicks.save;
        ImGui::EndTable();
        form_width = ImGui::GetItemRectSize().x;
    }
    ImGui::PopStyleVar();

    if (!state.settings_message.empty()) {
        vertical_space(6.0F);
        wrapped_label(state.settings_message, form_width, red());
    }

    if (state.send_to_shortcut) {
        bool checked = *state.send_to_shortcut;
        if (ImGui::Checkbox("「送る」メニューに追加", &checked)) {
            clicks.send_to = checked;
        }
    }

    // The typed values tried before anything is saved.
    const ConnectionCheck& check = state.connection_check;
    vertical_space(4.0F);
    ImGui::BeginDisabled(check.running);
    clicks.check = keys.button("接続を確認");
    ImGui::EndDisabled();
    if (check.running) {
        ImGui::SameLine();
        spinner();
    }
    draw_check_outcome(check, draft, form_width);

    vertical_space(8.0F);
    clicks.save = keys.button("💾 保存") || clicks.save;
    ImGui::SameLine();
    clicks.cancel = keys.button("キャンセル");
    clicks.save = clicks.save || keys.enter();
    clicks.cancel = clicks.cancel || keys.escape();
    return clicks;
}

}  // namespace

SettingsClicks draw_settings_view(const UploaderApp& app, Drafts& drafts) {
    SettingsClicks clicks;
    if (!app.state().show_settings) {
        return clicks;
    }
    bool window_open = true;
    if (begin_dialog("⚙ 設定", window_open)) {
        clicks = draw_settings_form(app.state(), drafts.settings);
    }
    ImGui::End();
    clicks.closed = !window_open;
    return clicks;
}

void apply(UploaderApp& app, const SettingsClicks& clicks) {
    if (clicks.send_to) {
        app.set_send_to(*clicks.send_to);
    }
    if (clicks.check) {
        app.check_connection();
    }
    if (clicks.save) {
        app.save_settings();
    } else if (clicks.cancel) {
        app.cancel_settings();
    }
    if (clicks.closed) {
        app.cancel_settings();
    }
}

}  // namespace zanfer::gui
