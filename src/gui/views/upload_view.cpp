/*
 * Draws the upload tab from top to bottom and carries out what was clicked on it. Drawing leaves
 * the app as it is: the key row, the drop zone and the list write their clicks into one
 * UploadViewClicks, while the two option fields edit the drafts in place. The caller hands that
 * record to apply, which makes the calls on the app once drawing is over. By then no row's mutex
 * is held and no loop is walking the uploads, so a call may change the list.
 */
#include "gui/views/upload_view.h"

#include <algorithm>
#include <string>

#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/group_frame.h"
#include "gui/views/palette.h"
#include "gui/views/password_field.h"
#include "gui/views/upload_list_view.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "imgui_stdlib.h"

namespace zanfer::gui {
namespace {

// Sizes in points.
constexpr float SPACE = 6.0F;
constexpr float DROP_ZONE_MARGIN = 16.0F;
constexpr float DROP_ZONE_ROUNDING = 6.0F;
constexpr float DROP_ZONE_OUTLINE = 1.5F;
constexpr float GRID_COLUMN_SPACING = 8.0F;
constexpr float GRID_ROW_SPACING = 4.0F;
constexpr float UPLOAD_FIELD_WIDTH = 260.0F;

void draw_api_key_row(const UploaderState& state, UploadViewClicks& clicks) {
    group_frame([&] {
        const std::string& key = state.settings.api_key;
        label("APIキー:");
        ImGui::SameLine();
        // A guest has no key to show or copy: the row says so instead.
        if (key.empty()) {
            label("（ゲストモード）", TextStyle::Body, rgb(255, 255, 0));
            // Leaves the lambda only; control goes back to group_frame.
            return;
        }
        label(state.show_api_key ? key : masked_key(key), TextStyle::Monospace);
        ImGui::SameLine();
        if (small_button(state.show_api_key ? "隠す" : "表示")) {
            clicks.toggle_api_key = true;
        }
        ImGui::SameLine();
        // ImGui shows only "コピー"; the part after ## goes into the id and keeps this button apart
        // from others with the same text.
        if (small_button("コピー##api_key")) {
            clicks.copy_api_key = true;
        }
    });
}

// A frame as wide as the area with the hints and the picker, paste and screenshot buttons centred in it. The zone
// takes no drops of its own: the frame takes a drop anywhere on the window.
void draw_drop_zone(bool files_hovered, UploadViewClicks& clicks) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // Moves the cursor sideways only and keeps its height. In a width of 300, an item of 200
    // starts 50 from the left; one of 340 starts at the left edge instead of outside it.
    const auto centre = [&](float item_width) {
        ImGui::SetCursorScreenPos(
            ImVec2(top_left.x + std::max(0.0F, (width - item_width) / 2.0F), ImGui::GetCursorScreenPos().y));
    };

    // 16 + 6 = 22 points stay free above the hint, and as many below the buttons.
    ImGui::SetCursorScreenPos(ImVec2(top_left.x, top_left.y + points(DROP_ZONE_MARGIN + SPACE)));
    const char* hint = "ここにファイルをドロップ";
    note_text(hint);
    centre(ImGui::CalcTextSize(hint).x);
    label(hint, TextStyle::Body, grey());
    // The keyboard's way in, a size smaller under the hint.
    const char* paste_hint = "Ctrl+V でクリップボードから";
    // CalcTextSize measures in the current font, so the small one is pushed for the measuring;
    // with the body font the hint would sit off centre.
    ImGui::PushFont(style_font(TextStyle::Small));
    note_text(paste_hint);
    centre(ImGui::CalcTextSize(paste_hint).x);
    ImGui::PopFont();
    label(paste_hint, TextStyle::Small, grey());
    vertical_space(SPACE);
    // The three buttons side by side, centred as a row.
    const char* pick = "📁 ファイルを選択";
    const char* paste = "📋 クリップボードから";
    const char* screenshot = "📷 スクリーンショット";
    note_text(pick);
    note_text(paste);
    note_text(screenshot);
    const auto button_width = [](const char* text) {
        return ImGui::CalcTextSize(text).x + 2.0F * ImGui::GetStyle().FramePadding.x;
    };
    // The row's width must be known before its first button is drawn. Buttons of 100, 120 and 140
    // with a spacing of 8 make 376, so in a width of 500 the row starts at 62. A further button
    // needs its width and one more spacing added here.
    centre(button_width(pick) + button_width(paste) + button_width(screenshot) +
           2.0F * ImGui::GetStyle().ItemSpacing.x);
    if (ImGui::Button(pick)) {
        clicks.pick_files = true;
    }
    ImGui::SameLine();
    if (ImGui::Button(paste)) {
        clicks.paste = true;
    }
    ImGui::SameLine();
    if (ImGui::Button(screenshot)) {
        clicks.screenshot = true;
    }
    // Taken from the last button, so the zone's height follows its content. It must be read before
    // the Dummy below, which becomes the last item.
    const float bottom = ImGui::GetItemRectMax().y + points(SPACE + DROP_ZONE_MARGIN);

    // The zone itself is one item of its full size, so the layout continues below it.
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(width, bottom - top_left.y));
    const ImVec4 outline = files_hovered ? rgb(80, 180, 255) : rgb(96, 96, 96);
    // Half the outline's width inside, so the stroke stays within the zone's box.
    const float thickness = points(DROP_ZONE_OUTLINE);
    const float inset = thickness / 2.0F;
    ImGui::GetWindowDrawList()->AddRect(ImVec2(top_left.x + inset, top_left.y + inset),
                                        ImVec2(top_left.x + width - inset, bottom - inset), ImGui::GetColorU32(outline),
                                        points(DROP_ZONE_ROUNDING), ImDrawFlags_None, thickness);
}

void draw_options(Drafts& drafts) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, grid_cell_padding(GRID_COLUMN_SPACING, GRID_ROW_SPACING));
    if (ImGui::BeginTable("##upload_options", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX)) {
        grid_label("コメント:");
        ImGui::SetNextItemWidth(points(UPLOAD_FIELD_WIDTH));
        ImGui::InputText("##upload_comment", &drafts.upload_comment);
        note_text(drafts.upload_comment);

        grid_label("DLパスワード:");
        ImGui::SetNextItemWidth(points(UPLOAD_FIELD_WIDTH));
        password_field("##download_password", "", drafts.download_password);
        ImGui::EndTable();
    }
    // Outside the if, since the push above happens whether or not the table is drawn.
    ImGui::PopStyleVar();
}

}  // namespace

UploadViewClicks draw_upload_view(const UploaderApp& app, Drafts& drafts, bool files_hovered) {
    UploadViewClicks clicks;
    draw_api_key_row(app.state(), clicks);
    vertical_space(SPACE);
    draw_drop_zone(files_hovered, clicks);
    vertical_space(SPACE);
    draw_options(drafts);
    vertical_space(SPACE);
    ImGui::Separator();
    // Comes last because the list's child window takes all the room that is left.
    draw_upload_list(app, clicks);
    return clicks;
}

// Each request is tested on its own, so several from one frame are all carried out, in this order.
void apply(UploaderApp& app, const UploadViewClicks& clicks) {
    if (clicks.toggle_api_key) {
        app.toggle_api_key_shown();
    }
    if (clicks.copy_api_key) {
        app.copy_api_key();
    }
    if (clicks.open_url) {
        app.open_link(*clicks.open_url);
    }
    if (clicks.copy_url) {
        app.copy_upload_url(*clicks.copy_url);
    }
    if (clicks.qr_url) {
        app.open_qr(*clicks.qr_url);
    }
    // The click carries the upload's entry and not its place in the list, so new rows arriving on
    // top cannot redirect it to another upload. The same holds for the retry.
    if (clicks.cancel) {
        app.cancel_upload(clicks.cancel);
    }
    if (clicks.retry) {
        app.retry_upload(clicks.retry);
    }
    if (clicks.link) {
        const UploadLinkPick& pick = *clicks.link;
        // The format matters for a copy only; an action that is neither Copy nor Open shows the QR
        // code.
        if (pick.choice.action == LinkAction::Copy) {
            app.copy_upload_link(pick.choice.format, pick.url, pick.name);
        } else if (pick.choice.action == LinkAction::Open) {
            app.open_link(pick.url);
        } else {
            app.open_qr(pick.url);
        }
    }
    if (clicks.copy_all_urls) {
        app.copy_all_upload_urls();
    }
    if (clicks.copy_all_as) {
        app.copy_all_upload_urls(*clicks.copy_all_as);
    }
    // After the copy calls, so that a clear in the same frame cannot take finished rows away
    // before their URLs are copied.
    if (clicks.clear_finished) {
        app.clear_finished_uploads();
    }
    if (clicks.paste) {
        app.paste_clipboard();
    }
    if (clicks.screenshot) {
        app.take_screenshot();
    }
    if (clicks.pick_files) {
        app.pick_files();
    }
}

}  // namespace zanfer::gui
