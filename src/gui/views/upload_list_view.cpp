#include "gui/views/upload_list_view.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/state/transfer_rate.h"
#include "gui/views/cause_line.h"
#include "gui/views/group_frame.h"
#include "gui/views/link_menu.h"
#include "gui/views/palette.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace zanfer::gui {
namespace {

constexpr const char* CANCEL = "キャンセル";
constexpr const char* RETRY = "再試行";

float small_button_width(const char* text) {
    return ImGui::CalcTextSize(text).x + 2.0F * ImGui::GetStyle().FramePadding.x;
}

// A row's button. Rows change under a still pointer (one button takes another's place, a new row pushes the
// others down), so a row's button takes no click until it has stood still for the double-click time: the second
// click of a double click on "キャンセル" does not land on the "再試行" that appears in its place. `place`: where in
// the row it stands.
bool settled_row_button(const char* text, std::size_t number, std::string_view place) {
    return settled_small_button((std::string(text) + "##" + std::to_string(number)).c_str(), place);
}

// The row's own action, on its state line's right end, where every row's action stands: "キャンセル" while the
// body is still going out (or waits for a slot), "再試行" once the upload was cancelled or failed for a reason a
// retry can mend.
void draw_row_action(const char* action, const SharedUploadEntry& entry, std::size_t number, float right,
                     SharedUploadEntry& clicked) {
    ImGui::SameLine();
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - small_button_width(action)));
    if (settled_row_button(action, number, "##row_action")) {
        clicked = entry;
    }
}

// After the file's name, what went with its upload: "💬" for a comment, which shows in full under the pointer, and
// "🔒" for a download password. The tab's fields keep their text for the next drop, and this shows which rows took it.
// True when the comment shows under the pointer: the row's own tooltip then stays away.
bool draw_sent_with(const UploadEntry& entry) {
    if (!entry.order) {
        return false;
    }
    bool comment_shown = false;
    if (!entry.order->comment.empty()) {
        ImGui::SameLine();
        label("💬", TextStyle::Body, grey());
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            label(entry.order->comment);
            ImGui::EndTooltip();
            comment_shown = true;
        }
    }
    if (!entry.order->download_password.empty()) {
        ImGui::SameLine();
        label("🔒", TextStyle::Body, grey());
    }
    return comment_shown;
}

// The room kept beside a bar for its speed and time left, so that bars keep their length while the figures change.
float rate_width(const std::string& text) {
    return std::max(ImGui::CalcTextSize("000.0 MB/s ・ 残り 00:00").x, ImGui::CalcTextSize(text.c_str()).x) +
           ImGui::GetStyle().ItemSpacing.x;
}

// The bar's speed and time left; empty while the upload has no speed yet, waits for a slot or for its answer.
std::string row_rate_text(const UploadEntry& entry, double now) {
    if (static_cast<float>(entry.progress) >= 1.0F || entry.size == 0) {
        return {};
    }
    const auto estimate = entry.rate.estimate(now);
    if (!estimate) {
        return {};
    }
    return rate_text(estimate->per_second * static_cast<double>(entry.size), estimate->seconds_left);
}

void draw_upload_row(const SharedUploadEntry& shared, std::size_t number, double now, UploadViewClicks& clicks) {
    const UploadEntry& entry = *shared;
    bool comment_shown = false;
    group_frame([&] {
        const char* mark = "⬆";
        std::optional<ImVec4> mark_colour;  // the text's own colour
        if (entry.error) {
            mark = "✗";
            mark_colour = red();
        } else if (entry.url) {
            mark = "✓";
            mark_colour = rgb(0, 255, 0);
        } else if (entry.cancelled) {
            mark = "✗";
            mark_colour = grey();
        }
        label(mark, TextStyle::Body, mark_colour);
        ImGui::SameLine();
        label(entry.file_name, TextStyle::Strong);
        comment_shown = draw_sent_with(entry);

        // The frame's right margin stays free.
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - points(GROUP_FRAME_MARGIN);
        if (entry.url) {
            if (hyperlink(*entry.url)) {
                clicks.open_url = *entry.url;
            }
            if (const auto choice = link_menu("##link_menu")) {
                clicks.link = UploadLinkPick{*choice, *entry.url, entry.file_name};
            }
            ImGui::SameLine();
            // Numbered from the oldest row, so a row keeps its id while new rows arrive on top.
            if (settled_row_button("コピー", number, "##copy")) {
                clicks.copy_url = *entry.url;
            }
            ImGui::SameLine();
            if (settled_row_button("QR", number, "##qr")) {
                clicks.qr_url = *entry.url;
            }
        } else if (entry.error) {
            label(*entry.error, TextStyle::Body, red());
            if (can_retry(entry)) {
                draw_row_action(RETRY, shared, number, right, clicks.retry);
            }
            cause_line(entry.cause);
        } else if (entry.cancelled) {
            // A cancelled row is no failure: its words stand where a failure's would, in the hint's grey.
            label("キャンセルしました", TextStyle::Body, grey());
            if (can_retry(entry)) {
                draw_row_action(RETRY, shared, number, right, clicks.retry);
            }
        } else {
            const auto fraction = static_cast<float>(std::clamp(entry.progress, 0.0, 1.0));
            // The action's place is kept while the bar reads "最終処理中...", so the bar keeps its length.
            const float action = small_button_width(CANCEL) + ImGui::GetStyle().ItemSpacing.x;
            const std::string rate = row_rate_text(entry, now);
            const float width = std::max(points(1.0F), right - ImGui::GetCursorPosX() - action - rate_width(rate));
            // A row waiting for a slot has sent nothing: it does not claim 0 % of a start.
            animated_progress_bar(fraction, is_waiting(entry) ? "待機中" : progress_text(entry.progress), width);
            ImGui::SameLine();
            label(rate, TextStyle::Body, grey());
            if (can_cancel(entry)) {
                draw_row_action(CANCEL, shared, number, right, clicks.cancel);
            }
        }
    });
    // A finished row keeps how fast it went; over its comment's mark the comment alone shows.
    if (entry.url && entry.size != 0 && !comment_shown && ImGui::IsItemHovered()) {
        if (const auto average = entry.rate.average()) {
            ImGui::BeginTooltip();
            label(rate_text(*average * static_cast<double>(entry.size), std::nullopt));
            ImGui::EndTooltip();
        }
    }
}

// What decides a row's height: its state line, and under a failure whose cause is known, the cause's line.
enum class RowShape : int { finished, failed, failed_with_cause, cancelled, in_progress };
constexpr int SHAPES = 5;

// Read without the row's lock: only the GUI thread writes what decides the shape.
RowShape shape_of(const UploadEntry& entry) {
    if (entry.url) {
        return RowShape::finished;
    }
    if (entry.error) {
        return cause_line_height(entry.cause) > 0.0F ? RowShape::failed_with_cause : RowShape::failed;
    }
    return entry.cancelled ? RowShape::cancelled : RowShape::in_progress;
}

// Every row's shape, in list order, and how many rows are finished: taken once a frame, in one pass over rows that
// may be a few hundred thousand.
struct RowShapes {
    std::vector<RowShape> shapes;
    std::size_t finished = 0;
};

RowShapes shapes_of(const std::deque<SharedUploadEntry>& uploads) {
    RowShapes rows;
    rows.shapes.reserve(uploads.size());
    for (const auto& entry : uploads) {
        rows.shapes.push_back(shape_of(*entry));
        rows.finished += rows.shapes.back() == RowShape::finished ? 1U : 0U;
    }
    return rows;
}

// Above the rows: the batch line while more than one upload of a drop is waiting or running, then
// "すべてのURLをコピー" once two rows have a URL and "完了した行を消去" once one has.
void draw_list_controls(const UploaderApp& app, std::size_t finished, double now, UploadViewClicks& clicks) {
    if (const auto batch = app.batch_progress()) {
        label(batch_text(batch->ended, batch->total));
        ImGui::SameLine();
        std::string rate;
        if (const auto estimate = app.batch_rate(now)) {
            rate = rate_text(estimate->per_second, estimate->seconds_left);
        }
        const float width =
            std::max(points(1.0F), ImGui::GetContentRegionAvail().x - points(GROUP_FRAME_MARGIN) - rate_width(rate));
        animated_progress_bar(static_cast<float>(batch->fraction), progress_text(batch->fraction), width);
        ImGui::SameLine();
        label(rate, TextStyle::Body, grey());
    }
    if (finished >= 2) {
        if (small_button("すべてのURLをコピー")) {
            clicks.copy_all_urls = true;
        }
        if (const auto choice = link_menu("##all_links_menu", false)) {
            clicks.copy_all_as = choice->format;
        }
    }
    if (finished >= 1) {
        if (finished >= 2) {
            ImGui::SameLine();
        }
        if (small_button("完了した行を消去")) {
            clicks.clear_finished = true;
        }
    }
}

// The height a row of this shape takes, its spacing below included: the least it was drawn with at this font size
// (kept in ImGui's memory of the list), else as its lines add up. The least, since a name or a message holding a
// line break makes its own row taller than the others of its shape.
class RowHeights {
  public:
    RowHeights() : base_(ImGui::GetID("##row_heights")), storage_(ImGui::GetStateStorage()) {}

    float of(RowShape shape) const {
        const float known = storage_->GetFloat(key(shape), 0.0F);
        return known > 0.0F ? known : estimate(shape);
    }
    void measured(RowShape shape, float height) const {
        const float known = storage_->GetFloat(key(shape), 0.0F);
        if (height > 0.0F && (known <= 0.0F || height < known)) {
            storage_->SetFloat(key(shape), height);
        }
    }

  private:
    ImGuiID key(RowShape shape) const {
        const struct {
            int shape;
            float font_size;
        } parts{static_cast<int>(shape), ImGui::GetFontSize()};
        return ImHashData(&parts, sizeof(parts), base_);
    }
    static float estimate(RowShape shape) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float line = ImGui::GetTextLineHeight();
        float body = line + style.ItemSpacing.y + (shape == RowShape::in_progress ? ImGui::GetFrameHeight() : line);
        if (shape == RowShape::failed_with_cause) {
            body += style.ItemSpacing.y + cause_line_height(api::FailureCause::CannotConnect);
        }
        return body + points(GROUP_FRAME_MARGIN) * 2.0F + style.ItemSpacing.y;
    }

    ImGuiID base_;
    ImGuiStorage* storage_;
};

// Only the rows in view are drawn: a drop of a few hundred thousand files makes as many rows, and the frame must
// not draw them all. Their heights differ by state, so the rows above the view are added up by shape, which needs
// no lock and no drawing.
void draw_rows(const UploaderApp& app, const RowShapes& rows, double now, UploadViewClicks& clicks) {
    const std::deque<SharedUploadEntry>& uploads = app.state().uploads;
    // Flattened: Tab goes on from the fields above to the rows' buttons, as in one window.
    ImGui::BeginChild("##uploads", ImVec2(0.0F, 0.0F), false, ImGuiWindowFlags_NavFlattened);
    const RowHeights heights;
    // Looked up once a frame: the sum below runs over every row.
    std::array<float, SHAPES> shape_height{};
    for (int shape = 0; shape < SHAPES; ++shape) {
        shape_height[static_cast<std::size_t>(shape)] = heights.of(static_cast<RowShape>(shape));
    }
    const float top = ImGui::GetCursorPosY();
    const float view_top = ImGui::GetScrollY();
    const float view_bottom = view_top + ImGui::GetWindowHeight();

    // Added up in double: a few hundred thousand rows reach heights where a float no longer counts single pixels.
    std::size_t first = uploads.size();
    double y = 0.0;
    double first_y = 0.0;
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        const double next = y + static_cast<double>(shape_height[static_cast<std::size_t>(rows.shapes[i])]);
        if (first == uploads.size() && static_cast<double>(top) + next > static_cast<double>(view_top)) {
            first = i;
            first_y = y;
        }
        y = next;
    }
    const auto total = static_cast<float>(y);

    if (first < uploads.size()) {
        ImGui::SetCursorPosY(top + static_cast<float>(first_y));
        for (std::size_t i = first; i < uploads.size() && ImGui::GetCursorPosY() < view_bottom; ++i) {
            // Numbered from the oldest row, so a row keeps its id while new rows arrive on top.
            const std::size_t number = uploads.size() - 1 - i;
            const float row_top = ImGui::GetCursorPosY();
            const RowShape shape = rows.shapes[i];
            ImGui::PushID(static_cast<int>(number));
            {
                // Held while the row is drawn: the job only takes it for a progress write.
                const std::lock_guard lock(uploads[i]->mutex);
                draw_upload_row(uploads[i], number, now, clicks);
            }
            ImGui::PopID();
            heights.measured(shape, ImGui::GetCursorPosY() - row_top);
        }
    }
    // The list's whole height, so the scroll bar covers every row.
    if (total > 0.0F) {
        ImGui::SetCursorPosY(top + total - ImGui::GetStyle().ItemSpacing.y);
        ImGui::Dummy(ImVec2(0.0F, 0.0F));
    }
    ImGui::EndChild();
}

}  // namespace

void draw_upload_list(const UploaderApp& app, UploadViewClicks& clicks) {
    const RowShapes rows = shapes_of(app.state().uploads);
    // One moment for every row's speed in this frame.
    const double now = steady_seconds();
    draw_list_controls(app, rows.finished, now, clicks);
    draw_rows(app, rows, now, clicks);
}

}  // namespace zanfer::gui
