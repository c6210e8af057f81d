// Body of the "削除の確認" window.
#include "gui/fonts/bidi_text.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/palette.h"
#include "gui/views/view_layout.h"
#include "gui/views/view_text.h"
#include "gui/views/views.h"
#include "imgui.h"

namespace zanfer::gui {

DeleteChoice draw_delete_confirm_view(const std::string& filename) {
    DeleteChoice choice;
    // The name is an isolate: a Hebrew or Arabic name takes its direction from itself, the question stays Japanese.
    label(delete_question(bidi_isolate(filename)));
    label("この操作は元に戻せません。", TextStyle::Body, rgb(255, 255, 0));
    vertical_space(8.0F);
    ImGui::PushStyleColor(ImGuiCol_Text, red());
    choice.confirmed = ImGui::Button("削除する");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    choice.cancelled = ImGui::Button("キャンセル");
    return choice;
}

}  // namespace zanfer::gui
