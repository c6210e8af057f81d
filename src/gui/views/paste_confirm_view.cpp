// Body of the "アップロードの確認" window, which asks before files named by the clipboard's text are uploaded.
#include <algorithm>
#include <cstddef>
#include <string>

#include "gui/fonts/text_styles.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/views.h"
#include "imgui.h"
#include "platform/files/path_text.h"

namespace zanfer::gui {

PasteChoice draw_paste_confirm_view(const PasteConfirm& confirm) {
    PasteChoice choice;
    label(paste_question(confirm.files.size()));
    vertical_space(4.0F);
    // Whole paths: where a file lies (~/.ssh) tells more than its name.
    const std::size_t listed = std::min(confirm.files.size(), PASTE_LISTED_FILES);
    for (std::size_t i = 0; i < listed; ++i) {
        label(pasted_path_line(platform::path_text(confirm.files[i])));
    }
    if (const std::string more = paste_more_text(confirm.files.size()); !more.empty()) {
        label(more);
    }
    vertical_space(8.0F);
    choice.confirmed = ImGui::Button("アップロード");
    ImGui::SameLine();
    choice.cancelled = ImGui::Button("キャンセル");
    return choice;
}

}  // namespace zanfer::gui
