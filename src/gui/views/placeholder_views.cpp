// Stand-ins until the views land: each draws one line naming what it will show.
#include "gui/text_styles.h"
#include "gui/views/views.h"

namespace zanfer::gui {

void show_upload_view(UploaderApp& /*app*/, bool /*files_hovered*/) { label("⬆ アップロード"); }
void show_file_list_view(UploaderApp& /*app*/) { label("📄 ファイル一覧"); }
void show_settings_view(UploaderApp& /*app*/) { label("⚙ 設定"); }
bool draw_edit_file_view(EditState& /*edit*/) { return false; }
DeleteChoice draw_delete_confirm_view(const std::string& filename) {
    label(filename);
    return {};
}

}  // namespace zanfer::gui
