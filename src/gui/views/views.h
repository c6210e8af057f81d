// The window's views and dialog bodies. Each draws from the state and returns, or applies through UploaderApp's
// functions, what was clicked; the frame places them (central area, dialog windows).
#pragma once

#include <optional>
#include <string>

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

// The central area's two tabs.
void show_upload_view(UploaderApp& app, bool files_hovered);
void show_file_list_view(UploaderApp& app);

// Body of the "⚙ 設定" window; its buttons apply through UploaderApp (save_settings, cancel_settings).
void show_settings_view(UploaderApp& app);

// Body of the "ファイル設定を編集" window: edits the form in place, true when "💾 保存" was clicked.
bool draw_edit_file_view(EditState& edit);

// Body of the "削除の確認" window.
struct DeleteChoice {
    bool confirmed = false;
    bool cancelled = false;
};
DeleteChoice draw_delete_confirm_view(const std::string& filename);

// Body of the "アップロードの確認" window: the question, the first files' paths and how many more there are.
struct PasteChoice {
    bool confirmed = false;
    bool cancelled = false;
};
PasteChoice draw_paste_confirm_view(const PasteConfirm& confirm);

// Body of the folder dialog: "フォルダ「name」をアップロードします" and its three answers; the one clicked (Enter
// gives "ZIPにまとめる", Escape "キャンセル"), nothing while none is.
std::optional<FolderAnswer> draw_folder_dialog_view(const std::string& name);

// Body of the "QRコード" window: the code with its quiet zone, sized in points, the URL under it and "URLコピー";
// true when that was clicked.
bool draw_qr_code_view(const QrDialog& qr);

}  // namespace zanfer::gui
