#include "gui/views/file_list_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format_size.h"
#include "gui/fonts/bidi_text.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/shell/item_hooks.h"
#include "gui/state/file_order.h"
#include "gui/state/state_text.h"
#include "gui/views/group_frame.h"
#include "gui/views/link_menu.h"
#include "gui/views/palette.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/widgets.h"
#include "imgui.h"

namespace zanfer::gui {
namespace {

constexpr float QUOTA_BAR_WIDTH = 200.0F;  // points

// The table's columns, in order: the title, what a click on it sorts by (None: it does not sort), and for the
// two whose texts are the user's and of any length, their share of the width the others leave.
struct FileTableColumn {
    const char* title;
    FileColumn sorts_by;
    float stretch;  // 0: as wide as its widest text
};
constexpr std::array<FileTableColumn, 8> COLUMNS = {{
    {"ファイル名", FileColumn::Name, 3.0F},
    {"サイズ", FileColumn::Size, 0.0F},
    {"DL", FileColumn::Downloads, 0.0F},
    {"残日", FileColumn::Date, 0.0F},
    {"コメント", FileColumn::None, 2.0F},
    {"PW", FileColumn::None, 0.0F},
    {"IP制限", FileColumn::None, 0.0F},
    {"操作", FileColumn::None, 0.0F},
}};
constexpr std::array<const char*, 4> ROW_ACTIONS = {"URLコピー", "QR", "編集", "削除"};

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

// A cell that shows a text of the service's or the user's on one line, cut to the column: the table lays out only
// the rows in view and takes every row to be as high as the first, and the columns after it stay in view whatever
// its length. A text with line breaks shows them as marks; one that is cut or has them shows in full in a tooltip.
void fitted_cell(const std::string& text, std::optional<ImVec4> colour = std::nullopt) {
    const std::string line = has_line_break(text) ? one_line(text) : std::string();
    const std::string_view whole = line.empty() ? std::string_view(text) : std::string_view(line);
    const float width = ImGui::GetContentRegionAvail().x;
    const std::string_view drawn = visual_label(whole);
    const bool fits = ImGui::CalcTextSize(drawn.data(), drawn.data() + drawn.size()).x <= width;
    if (fits && line.empty()) {
        label(text, TextStyle::Body, colour);
        return;
    }
    if (fits) {
        label(line, TextStyle::Body, colour);
    } else {
        label(fit_text(
                  whole, width,
                  [](std::string_view part) { return ImGui::CalcTextSize(part.data(), part.data() + part.size()).x; }),
              TextStyle::Body, colour);
    }
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        label(text);
        ImGui::EndTooltip();
    }
}

void draw_file_row(const api::ZanferFile& file, int row, FileListClicks& clicks) {
    ImGui::TableNextRow();

    ImGui::TableNextColumn();
    fitted_cell(file.filename, file.expired ? std::optional(grey()) : std::nullopt);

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
    fitted_cell(file.comment);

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

// The digits of the widest number among `values`, as zeros: digits are drawn equally wide.
template <class Values>
std::string widest_number(const Values& values) {
    std::string widest = "0";
    for (const auto value : values) {
        const std::string text = std::to_string(value);
        if (text.size() > widest.size()) {
            widest = text;
        }
    }
    std::replace_if(
        widest.begin(), widest.end(), [](char c) { return c >= '1' && c <= '9'; }, '0');
    return widest;
}

float text_width(std::string_view text) {
    note_text(text);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// The widths of the columns that are as wide as their widest text, for every file of the list and not only the
// rows in view, so that no column changes its width while the table scrolls.
std::array<float, COLUMNS.size()> fixed_widths(const std::vector<api::ZanferFile>& files) {
    std::uint64_t largest = 0;
    std::int64_t most_downloads = 0;
    std::int64_t least_downloads = 0;
    std::int64_t most_days = 0;
    std::int64_t least_days = 0;
    std::size_t most_addresses = 0;
    for (const auto& file : files) {
        largest = std::max(largest, file.size);
        most_downloads = std::max(most_downloads, file.download_count);
        least_downloads = std::min(least_downloads, file.download_count);
        if (!file.expired) {
            most_days = std::max(most_days, file.remaining_days);
            least_days = std::min(least_days, file.remaining_days);
        }
        most_addresses = std::max(most_addresses, file.ip_allowlist.size());
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    std::array<float, COLUMNS.size()> widths{};
    // Sizes below a mebibyte are at most "1023.9 KB"; above, the largest file's whole mebibytes decide (one more, as
    // its two decimals may round up to another digit).
    widths[1] = std::max(text_width("1023.9 KB"), text_width(widest_number(std::array{largest / MIB + 1}) + ".00 MB"));
    widths[2] = text_width(widest_number(std::array{most_downloads, least_downloads}));
    widths[3] =
        std::max(text_width("期限切"),
                 text_width(remaining_days_text(0).replace(0, 1, widest_number(std::array{most_days, least_days}))));
    widths[5] = text_width("🔒");
    widths[6] = text_width(allowlist_count_text(std::max<std::size_t>(most_addresses, 1)));
    float actions = 0.0F;
    for (const char* action : ROW_ACTIONS) {
        actions += text_width(action) + style.FramePadding.x * 2.0F;
    }
    widths[7] = actions + style.ItemSpacing.x * static_cast<float>(ROW_ACTIONS.size() - 1);
    // The title and, where the column sorts, the header's arrow fit as well.
    const float arrow = std::floor(ImGui::GetFontSize() * 0.65F + style.FramePadding.x);
    for (std::size_t column = 0; column < COLUMNS.size(); ++column) {
        const float title = text_width(COLUMNS[column].title) +
                            (COLUMNS[column].sorts_by == FileColumn::None ? 0.0F : arrow + style.ItemInnerSpacing.x);
        widths[column] = std::max(widths[column], title);
    }
    return widths;
}

// The title row, held at the top while the rows scroll; a click on a title that sorts orders the rows by it.
void draw_header_row() {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    for (std::size_t column = 0; column < COLUMNS.size(); ++column) {
        if (!ImGui::TableSetColumnIndex(static_cast<int>(column))) {
            continue;
        }
        const char* title = COLUMNS[column].title;
        note_text(title);
        ImGui::PushStyleColor(ImGuiCol_Text, style_colour(TextStyle::Strong));
        ImGui::TableHeader(title);
        ImGui::PopStyleColor();
        report_text_item(title);
    }
}

// The order the header asks for, when it has changed since ImGui last said.
std::optional<FileSort> header_sort() {
    ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs();
    if (specs == nullptr || !specs->SpecsDirty) {
        return std::nullopt;
    }
    specs->SpecsDirty = false;
    FileSort sort;
    if (specs->SpecsCount > 0) {
        sort.column = static_cast<FileColumn>(specs->Specs[0].ColumnUserID);
        sort.descending = specs->Specs[0].SortDirection == ImGuiSortDirection_Descending;
    }
    return sort;
}

void draw_table(const UploaderApp& app, FileListClicks& clicks) {
    // Drawn from the state itself: what a click leads to is applied after the table is drawn.
    const std::vector<api::ZanferFile>& files = app.state().files;
    const std::vector<std::size_t>& rows = app.state().file_rows;
    // An order made for another list (a test's list set up directly) is not used.
    const bool ordered = rows.size() == files.size();

    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, grid_cell_padding(8.0F, 4.0F));
    constexpr ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollY |
                                      ImGuiTableFlags_Sortable | ImGuiTableFlags_SortTristate;
    if (ImGui::BeginTable("##file_table_scroll", static_cast<int>(COLUMNS.size()), flags)) {
        ImGui::TableSetupScrollFreeze(0, 1);
        const auto widths = fixed_widths(files);
        for (std::size_t column = 0; column < COLUMNS.size(); ++column) {
            const FileTableColumn& spec = COLUMNS[column];
            ImGuiTableColumnFlags column_flags =
                spec.stretch > 0.0F ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed;
            if (spec.sorts_by == FileColumn::None) {
                column_flags |= ImGuiTableColumnFlags_NoSort;
            } else if (spec.sorts_by == FileColumn::Size || spec.sorts_by == FileColumn::Downloads) {
                // The largest and the most downloaded first, as one looks for them.
                column_flags |= ImGuiTableColumnFlags_PreferSortDescending;
            }
            ImGui::TableSetupColumn(spec.title, column_flags, spec.stretch > 0.0F ? spec.stretch : widths[column],
                                    static_cast<ImGuiID>(spec.sorts_by));
        }
        draw_header_row();
        // After the header: a click on it in this frame is in the order ImGui reports.
        if (const auto sort = header_sort()) {
            clicks.sort = *sort;
        }
        // Only the rows in view are laid out: a list of thousands of files costs what a screenful does.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(files.size()));
        while (clipper.Step()) {
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                const auto at = static_cast<std::size_t>(row);
                draw_file_row(files[ordered ? rows[at] : at], row, clicks);
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace

FileListClicks draw_file_list_view(const UploaderApp& app) {
    FileListClicks clicks;
    // A guest has no list of files: nothing is loaded, and the tab says how to have one.
    if (app.state().settings.api_key.empty()) {
        label("APIキーを設定するとファイル一覧を表示できます");
        return clicks;
    }
    if (app.state().quota) {
        draw_quota_line(*app.state().quota, clicks);
    } else {
        draw_load_control(app, clicks);
    }
    vertical_space(4.0F);
    draw_table(app, clicks);
    return clicks;
}

void apply(UploaderApp& app, const FileListClicks& clicks) {
    if (clicks.sort) {
        app.sort_files(*clicks.sort);
    }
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
                app.open_link(*url);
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
