#include "gui/views/settings_view.h"

#include <string>

#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/dialog_window.h"
#include "gui/views/palette.h"
#include "gui/views/password_field.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "imgui.h"
#include "imgui_stdlib.h"

namespace zanfer::gui {
namespace {

constexpr float SETTINGS_FIELD_WIDTH = 240.0F;  // points

// Enter in a field ends its editing (ImGui lets the field go); in this window it also saves, as in a system dialog.
bool left_with_enter() {
    return ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                          ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
}

SettingsClicks draw_settings_form(SettingsDraft& draft, const std::string& message,
                                  std::optional<bool> send_to_shortcut) {
    static const std::string domain_hint = std::string("例: ") + EXAMPLE_HOST;
    static const std::string key_hint = std::string(API_KEY_PREFIX) + "...";

    SettingsClicks clicks;
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, grid_cell_padding(8.0F, 6.0F));
    if (ImGui::BeginTable("##settings_grid", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX)) {
        grid_label("ドメイン:");
        ImGui::SetNextItemWidth(points(SETTINGS_FIELD_WIDTH));
        note_text(domain_hint);
        // The window opens with the domain ready to be typed, at a first start above all.
        if (ImGui::IsWindowAppearing()) {
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::InputTextWithHint("##domain", domain_hint.c_str(), &draft.domain);
        clicks.save = left_with_enter();
        note_text(draft.domain);

        grid_label("APIキー:");
        ImGui::SetNextItemWidth(points(SETTINGS_FIELD_WIDTH));
        password_field("##api_key", key_hint.c_str(), draft.api_key);
        clicks.save = left_with_enter() || clicks.save;
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    if (!message.empty()) {
        // Wrapped at the fields' width: the window follows its content, and a system's message may be long.
        const float width = ImGui::GetItemRectSize().x;
        vertical_space(6.0F);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        label(message, TextStyle::Body, red());
        ImGui::PopTextWrapPos();
    }

    if (send_to_shortcut) {
        bool checked = *send_to_shortcut;
        if (ImGui::Checkbox("「送る」メニューに追加", &checked)) {
            clicks.send_to = checked;
        }
    }

    vertical_space(8.0F);
    clicks.save = ImGui::Button("💾 保存") || clicks.save;
    ImGui::SameLine();
    clicks.cancel = ImGui::Button("キャンセル");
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
        clicks = draw_settings_form(drafts.settings, app.state().settings_message, app.state().send_to_shortcut);
    }
    ImGui::End();
    clicks.closed = !window_open;
    return clicks;
}

void apply(UploaderApp& app, const SettingsClicks& clicks) {
    if (clicks.send_to) {
        app.set_send_to(*clicks.send_to);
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
