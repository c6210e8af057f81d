// Body of the folder dialog: what a dropped or pasted folder is to become.
#include <optional>

#include "gui/fonts/bidi_text.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/views.h"
#include "imgui.h"

namespace zanfer::gui {

std::optional<FolderAnswer> draw_folder_dialog_view(const std::string& name) {
    std::optional<FolderAnswer> answer;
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
    if (ImGui::Button(archive)) {
        answer = FolderAnswer::Archive;
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::SameLine();
    if (ImGui::Button(files)) {
        answer = FolderAnswer::Files;
    }
    ImGui::SameLine();
    if (ImGui::Button(cancel)) {
        answer = FolderAnswer::Cancel;
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (!answer && !io.WantTextInput) {
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)) {
            answer = FolderAnswer::Archive;
        } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            answer = FolderAnswer::Cancel;
        }
    }
    return answer;
}

}  // namespace zanfer::gui
