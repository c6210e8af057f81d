#include "gui/views/file_list_view.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/format_size.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/state/state_text.h"
#include "gui/views/group_frame.h"
#include "gui/views/link_menu.h"
#include "gui/views/palette.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "platform/process/open_url.h"

namespace zanfer::gui {
namespace {

constexpr float QUOTA_BAR_WIDTH = 200.0F;  // points
constexpr std::array<const char*, 8> COLUMN_TITLES = {"ファイル名", "サイズ", "DL",     "残日",
                                                      "コメント",   "PW",     "IP制限", "操作"};

void draw_load_control(const UploaderApp& app, FileListClicks& clicks) {
    if (app.state().loading) {
        spinner();
        ImGui::SameLine();
        label("読み込み中...");
    } else if (ImGui::Button("🔄 読み込む")) {
        clicks.load = true;
    }
}

void draw_quota_line(const api::QuotaInfo& quota, FileListClicks& clicks) {
    group_frame([&] {
        ImGui::AlignTextToFramePadding();
        label(quota.username, TextStyle::Strong);
        ImGui::SameLine();
        const std::string text = quota_text(quota);
        ImGui::ProgressBar(quota_fraction(quota), ImVec2(points(QUOTA_BAR_WIDTH), 0.0F), text.c_str());
        ImGui::SameLine();
        if (ImGui::Button("🔄 更新")) {
            clicks.refresh = true;
        }
    });
}

// A small button whose id carries the row, so equal labels on different rows stay different items.
bool row_button(const char* text, int row) {
    const std::string id = std::string(text) + "##" + std::to_string(row);
    return ImGui::SmallButton(id.c_str());
}

// A cell that shows a text of the service's on one line: the table lays out only the rows in view and takes every
// row to be as high as the first. A text with line breaks shows them as marks, and in full in a tooltip.
void one_line_cell(const std::string& text, std::optional<ImVec4> colour = std::nullopt) {
    if (!has_line_break(text)) {
        label(text, TextStyle::Body, colour);
        return;
    }
    label(one_line(text), TextStyle::Body, colour);
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        label(text);
        ImGui::EndTooltip();
    }
}

void draw_file_row(const api::ZanferFile& file, int row, FileListClicks& clicks) {
    ImGui::TableNextRow();

    ImGui::TableNextColumn();
    one_line_cell(file.filename, file.expired ? std::optional(grey()) : std::nullopt);

    ImGui::TableNextColumn();
    const std::string size = format_size(file.size);
    ImGui::TextUnformatted(size.c_str());

    ImGui::TableNextColumn();
    const std::string downloads = std::to_string(file.download_count);
    ImGui::TextUnformatted(downloads.c_str());

    ImGui::TableNextColumn();
    if (file.expired) {
        label("期限切", TextStyle::Body, red());
    } else {
        label(remaining_days_text(file.remaining_days));
    }

    ImGui::TableNextColumn();
    one_line_cell(file.comment);

    ImGui::TableNextColumn();
    label(file.has_password ? "🔒" : "");

    ImGui::TableNextColumn();
    label(allowlist_count_text(file.ip_allowlist.size()));

    ImGui::TableNextColumn();
    if (row_button("URLコピー", row)) {
        clicks.copy_url_of = file.id;
    }
    if (const auto choice = link_menu(("##link_menu" + std::to_string(row)).c_str())) {
        clicks.link = FileLinkPick{*choice, file.id, file.filename};
    }
    ImGui::SameLine();
    if (row_button("QR", row)) {
        clicks.qr_of = file.id;
    }
    ImGui::SameLine();
    if (row_button("編集", row)) {
        clicks.edit = file;
    }
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, red());
    const bool remove = row_button("削除", row);
    ImGui::PopStyleColor();
    if (remove) {
        clicks.remove = api::ZanferFile{};
        clicks.remove->id = file.id;
        clicks.remove->filename = file.filename;
    }
}

void draw_table(const UploaderApp& app, FileListClicks& clicks) {
    // The table draws from its own copy, so nothing it leads to can change the list under it.
    const std::vector<api::ZanferFile> files = app.state().files;

    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, grid_cell_padding(8.0F, 4.0F));
    if (ImGui::BeginTable("##files", static_cast<int>(COLUMN_TITLES.size()),
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX)) {
        ImGui::TableNextRow();
        for (const char* title : COLUMN_TITLES) {
            ImGui::TableNextColumn();
            label(title, TextStyle::Strong);
        }
        // Only the rows in view are laid out: a list of thousands of files costs what a screenful does.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(files.size()));
        while (clipper.Step()) {
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                draw_file_row(files[static_cast<std::size_t>(row)], row, clicks);
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace

FileListClicks draw_file_list_view(const UploaderApp& app) {
    FileListClicks clicks;
    if (app.state().quota) {
        draw_quota_line(*app.state().quota, clicks);
    } else {
        draw_load_control(app, clicks);
    }
    vertical_space(4.0F);
    if (ImGui::BeginChild("##file_table_scroll", ImVec2(0.0F, 0.0F))) {
        draw_table(app, clicks);
    }
    ImGui::EndChild();
    return clicks;
}

void apply(UploaderApp& app, const FileListClicks& clicks) {
    if (clicks.copy_url_of) {
        app.copy_file_url(*clicks.copy_url_of);
    }
    if (clicks.qr_of) {
        app.open_file_qr(*clicks.qr_of);
    }
    if (clicks.link) {
        const FileLinkPick& pick = *clicks.link;
        if (pick.choice.action == LinkAction::Copy) {
            app.copy_file_link(pick.choice.format, pick.id, pick.name);
        } else if (pick.choice.action == LinkAction::Open) {
            // An id that makes no address opens nothing; its copy says why.
            if (const auto url = file_url(app.state().settings.domain, pick.id)) {
                platform::open_url(*url);
            }
        } else {
            app.open_file_qr(pick.id);
        }
    }
    if (clicks.edit) {
        app.open_edit(*clicks.edit);
    }
    if (clicks.remove) {
        app.ask_delete(*clicks.remove);
    }
    if (clicks.load) {
        app.reload_files();
    }
    if (clicks.refresh) {
        app.empty_and_refresh();
    }
}

}  // namespace zanfer::gui
