// The frame's steps in order. ImGui has no panels, so the top bar, the status bar and the central area are fixed,
// undecorated windows laid out from the viewport; the dialogs are ordinary windows on top of them.
#include "gui/frame.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/version.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/cause_line.h"
#include "gui/views/close_confirm_view.h"
#include "gui/views/delete_confirm_view.h"
#include "gui/views/edit_file_view.h"
#include "gui/views/file_list_view.h"
#include "gui/views/folder_dialog_view.h"
#include "gui/views/keyboard.h"
#include "gui/views/palette.h"
#include "gui/views/paste_confirm_view.h"
#include "gui/views/qr_code_view.h"
#include "gui/views/settings_view.h"
#include "gui/views/upload_view.h"
#include "gui/views/widgets.h"
#include "imgui.h"

namespace zanfer::gui {
namespace {

constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
// The bars hold one row: nothing to scroll.
constexpr ImGuiWindowFlags BAR_FLAGS = PANEL_FLAGS | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// A desktop toolkit's panel margins, in points: a little air above and below the row, the usual gap at the sides.
constexpr float BAR_MARGIN_Y = 4.0F;
// The lines between panels and between the top bar's items, in points.
constexpr float LINE_WIDTH = 1.0F;

constexpr std::string_view DROP_HINT = "ここにドロップしてアップロード";

// "ver" and the version, beside the program's name in the top bar.
const std::string& version_label() {
    static const std::string text = std::string("ver").append(PROGRAM_VERSION);
    return text;
}

float line_height(TextStyle style) {
    const ImFont* font = style_font(style);
    return font->FontSize * font->Scale * ImGui::GetIO().FontGlobalScale;
}

float button_height() { return ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2.0F; }

float top_row_height() { return std::max({line_height(TextStyle::Heading), button_height()}); }

float status_row_height() { return button_height(); }

float bar_margin() { return points(BAR_MARGIN_Y); }

float bar_height(float row_height) { return row_height + bar_margin() * 2.0F; }

// Begins one of the fixed panels; the caller ends it.
void begin_panel(const char* id, ImVec2 position, ImVec2 size, ImGuiWindowFlags flags, ImVec2 padding) {
    ImGui::SetNextWindowPos(position);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0F);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0F);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::Begin(id, nullptr, flags);
    ImGui::PopStyleVar(3);
}

// The line a desktop toolkit draws between a panel and its neighbour, from `y` down across the whole window.
// Drawn as a rectangle, so it covers whole pixel rows at any scale.
void panel_line(float y) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRectFullScreen();
    draw->AddRectFilled(ImVec2(viewport->Pos.x, y), ImVec2(viewport->Pos.x + viewport->Size.x, y + points(LINE_WIDTH)),
                        ImGui::GetColorU32(ImGuiCol_Separator));
    draw->PopClipRect();
}

// Puts the next item of the row at the row's vertical centre, given the item's height.
void centre_in_row(float row_top, float row_height, float item_height) {
    ImGui::SetCursorPosY(row_top + std::max(0.0F, (row_height - item_height) / 2.0F));
}

// A vertical separator between items of a row.
void row_separator(float row_top, float row_height) {
    ImGui::SetCursorPosY(row_top);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = points(LINE_WIDTH);
    ImGui::Dummy(ImVec2(width, row_height));
    const float inset = points(2.0F);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, at.y + inset),
                                              ImVec2(at.x + width, at.y + row_height - inset),
                                              ImGui::GetColorU32(ImGuiCol_Separator));
}

// A selectable exactly as wide as its text, so two fit side by side in a row.
bool tab_label(const char* text, bool selected) {
    return ImGui::Selectable(text, selected, ImGuiSelectableFlags_None, ImVec2(ImGui::CalcTextSize(text).x, 0.0F));
}

struct TopBarClicks {
    bool upload_tab = false;
    bool files_tab = false;
    bool settings = false;
};

float top_bar_height() { return bar_height(top_row_height()); }

// Step 4.
TopBarClicks draw_top_bar(const UploaderApp& app) {
    const UploaderState& state = app.state();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float row = top_row_height();
    const float height = top_bar_height();
    const ImGuiStyle& style = ImGui::GetStyle();
    begin_panel("##top_bar", viewport->WorkPos, ImVec2(viewport->WorkSize.x, height), BAR_FLAGS,
                ImVec2(style.WindowPadding.x, bar_margin()));
    const float top = bar_margin();
    TopBarClicks clicks;

    centre_in_row(top, row, line_height(TextStyle::Heading));
    label("Zanfer Uploader", TextStyle::Heading);
    ImGui::SameLine();
    centre_in_row(top, row, line_height(TextStyle::Small));
    label(version_label(), TextStyle::Small, grey());
    ImGui::SameLine();
    row_separator(top, row);
    ImGui::SameLine();
    centre_in_row(top, row, ImGui::GetTextLineHeight());
    clicks.upload_tab = tab_label("⬆ アップロード", state.tab == Tab::Upload);
    ImGui::SameLine();
    centre_in_row(top, row, ImGui::GetTextLineHeight());
    clicks.files_tab = tab_label("📄 ファイル一覧", state.tab == Tab::Files);

    // Right-aligned: placed from the right edge of the content region, whatever the row holds before it.
    const char* settings_text = "⚙ 設定";
    const float settings_width = ImGui::CalcTextSize(settings_text).x + style.FramePadding.x * 2.0F;
    ImGui::SameLine();
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - settings_width));
    centre_in_row(top, row, button_height());
    clicks.settings = ImGui::Button(settings_text);

    panel_line(viewport->WorkPos.y + height - points(LINE_WIDTH));
    ImGui::End();
    return clicks;
}

// Applied after the whole bar is drawn, so this frame shows one consistent selection.
void apply(UploaderApp& app, const TopBarClicks& clicks) {
    if (clicks.upload_tab) {
        app.select_upload_tab();
    }
    if (clicks.files_tab) {
        app.select_files_tab();
    }
    if (clicks.settings) {
        app.open_settings();
    }
}

// A failure whose cause is known gets its cause line under the row, and the bar grows to hold it.
float status_bar_height(api::FailureCause cause) { return bar_height(status_row_height()) + cause_line_height(cause); }

// Step 5.
float draw_status_bar(const UploaderApp& app) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float row = status_row_height();
    const api::FailureCause cause = app.status_cause();
    const float height = status_bar_height(cause);
    begin_panel("##status_bar", ImVec2(viewport->WorkPos.x, viewport->WorkPos.y + viewport->WorkSize.y - height),
                ImVec2(viewport->WorkSize.x, height), BAR_FLAGS,
                ImVec2(ImGui::GetStyle().WindowPadding.x, bar_margin()));
    centre_in_row(bar_margin(), row, ImGui::GetTextLineHeight());
    label(app.state().status.text);
    if (cause != api::FailureCause::None) {
        ImGui::SetCursorPosY(bar_margin() + row);
        cause_line(cause);
    }
    panel_line(viewport->WorkPos.y + viewport->WorkSize.y - height);
    ImGui::End();
    return height;
}

// Step 6: the tab in view, drawn and then its clicks applied.
void central_area(UploaderApp& app, float top_height, float bottom_height, bool files_hovered) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float height = std::max(0.0F, viewport->WorkSize.y - top_height - bottom_height);
    begin_panel("##central_area", ImVec2(viewport->WorkPos.x, viewport->WorkPos.y + top_height),
                ImVec2(viewport->WorkSize.x, height), PANEL_FLAGS, ImGui::GetStyle().WindowPadding);
    if (app.state().tab == Tab::Upload) {
        const UploadViewClicks clicks = draw_upload_view(app, app.drafts(), files_hovered);
        ImGui::End();
        apply(app, clicks);
    } else {
        const FileListClicks clicks = draw_file_list_view(app);
        ImGui::End();
        apply(app, clicks);
    }
}

// Step 10: on the foreground layer, above every window, and drawn only, so it takes no input.
void draw_drop_overlay() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const ImVec2 min = viewport->Pos;
    const ImVec2 max(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y);
    draw->AddRectFilled(min, max, IM_COL32(0, 0, 0, 100), 0.0F);

    note_text(DROP_HINT);
    ImFont* font = style_font(TextStyle::Overlay);
    // The overlay style's font is loaded at its size (24 points, scaled for the display).
    const float size = font->FontSize;
    const char* begin = DROP_HINT.data();
    const char* end = begin + DROP_HINT.size();
    const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0F, begin, end);
    const ImVec2 centre = viewport->GetCenter();
    draw->AddText(font, size, ImVec2(centre.x - text.x / 2.0F, centre.y - text.y / 2.0F), IM_COL32_WHITE, begin, end);
}

// Ctrl+V, unless a text field has the keyboard (the field takes the paste as text). ImGui says so of the frame
// before, which is the field the key was typed into.
bool paste_pressed() {
    const ImGuiIO& io = ImGui::GetIO();
    return io.KeyCtrl && !io.KeyAlt && !io.WantTextInput && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_V), false);
}

// Ctrl+O, the desktop's "open", wherever the keyboard is.
bool open_pressed() {
    // IMGUI_186: the key map names only the letters of text editing. Both backends number the letters in order
    // from A (SDL's scancodes, Windows' virtual keys), as the tests' driver does for its own.
    constexpr int O_AFTER_A = 'O' - 'A';
    const ImGuiIO& io = ImGui::GetIO();
    return io.KeyCtrl && !io.KeyAlt && !io.KeyShift &&
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_A) + O_AFTER_A, false);
}

}  // namespace

void draw_frame(UploaderApp& app, FrameInput& input) {
    tab_through_every_control();
    app.drain_events();
    if (std::exchange(input.close_requested, false)) {
        app.request_close();
    }

    // Drops that carried no path are ignored.
    std::vector<std::filesystem::path> dropped = std::exchange(input.dropped_files, {});
    std::erase_if(dropped, [](const std::filesystem::path& path) { return path.empty(); });
    if (!dropped.empty()) {
        app.take_dropped_files(std::move(dropped));
    } else {
        // The next slice of a long drop's rows; a new drop makes its first slice itself.
        app.make_pending_rows();
    }
    if (app.rows_pending() != 0) {
        request_animation_frame();
    }
    // Files or an image from the clipboard, uploaded as a drop is once the clipboard job has read them.
    if (paste_pressed()) {
        app.paste_clipboard();
    }
    if (open_pressed()) {
        app.pick_files();
    }

    const bool files_hovered = input.files_hovered;

    // Each part is drawn from the state, then what was clicked in it is applied, before the next part is drawn.
    apply(app, draw_top_bar(app));
    const float top_height = top_bar_height();
    const float bottom_height = draw_status_bar(app);
    central_area(app, top_height, bottom_height, files_hovered);

    // Steps 7 to 9 and the other dialogs, each only while it is open.
    apply(app, draw_settings_view(app, app.drafts()));
    apply(app, draw_edit_file_view(app, app.drafts()));
    apply(app, draw_delete_confirm_view(app));
    apply(app, draw_qr_code_view(app));
    apply(app, draw_paste_confirm_view(app));
    apply(app, draw_folder_dialog_view(app));
    // Last, so that it opens above any other dialog.
    apply(app, draw_close_confirm_view(app));

    if (files_hovered) {
        draw_drop_overlay();
    }
    end_tab_through_every_control();
}

}  // namespace zanfer::gui
