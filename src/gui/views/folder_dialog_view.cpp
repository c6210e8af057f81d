/*
 * Asks about the folder at the front of the state's queue and hands the answer back instead of
 * acting on it. Drawing only reads the state; `apply` passes the answer to the app afterwards, so
 * the queue keeps its front while that folder's name is on screen. A frame without an answer
 * changes nothing, and the next one asks again.
 */
#include "gui/views/folder_dialog_view.h"

#include <optional>
#include <string>

#include "api/zip/folder_archive.h"
#include "gui/fonts/bidi_text.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "imgui.h"

namespace zanfer::gui {
namespace {

std::optional<FolderAnswer> draw_folder_question(const std::string& name) {
    std::optional<FolderAnswer> answer;
    DialogKeys keys;
    // The name is an isolate: a Hebrew or Arabic name takes its direction from itself, the question stays Japanese.
    label(folder_question(bidi_isolate(name)));
    vertical_space(8.0F);
    // The default answer, which Enter gives, stands out by its outline.
    const char* archive = "ZIPにまとめる";
    const char* files = "中のファイルを個別に";
    const char* cancel = "キャンセル##folder";
    note_text(archive);
    note_text(files);
    note_text(cancel);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0F);
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(ImGuiCol_Text));
    if (keys.button(archive)) {
        answer = FolderAnswer::Archive;
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::SameLine();
    if (keys.button(files)) {
        answer = FolderAnswer::Files;
    }
    ImGui::SameLine();
    if (keys.button(cancel)) {
        answer = FolderAnswer::Cancel;
    }
    // Comes after all three buttons: Enter on a focused "キャンセル" has already set `answer`, so it
    // cancels and does not fall through to the archive.
    if (!answer && keys.enter()) {
        answer = FolderAnswer::Archive;
    } else if (!answer && keys.escape()) {
        answer = FolderAnswer::Cancel;
    }
    return answer;
}

}  // namespace

FolderDialogClicks draw_folder_dialog_view(const UploaderApp& app) {
    FolderDialogClicks clicks;
    if (app.state().folder_questions.empty()) {
        return clicks;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Placed anew every frame by its middle, so it stays centred at any size: 300 wide in a
    // viewport 800 wide, it starts at x = 250.
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5F, 0.5F));
    if (ImGui::Begin("##folder_dialog", nullptr, DIALOG_FLAGS | ImGuiWindowFlags_NoTitleBar)) {
        clicks.answer = draw_folder_question(api::folder_name(app.state().folder_questions.front()));
    }
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
    return clicks;
}

void apply(UploaderApp& app, const FolderDialogClicks& clicks) {
    if (clicks.answer) {
        app.answer_folder(*clicks.answer);
    }
}

}  // namespace zanfer::gui
