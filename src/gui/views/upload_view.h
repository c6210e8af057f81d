// The upload tab: which key is in use, the drop zone with the picker, paste and screenshot buttons, the comment and
// download password that go with every upload started afterwards, and the list of uploads with their progress, link or
// error, what can be done with each, and how far a batch of them has come.
#pragma once

#include <optional>
#include <string>

#include "gui/state/uploader_app.h"
#include "gui/views/link_menu.h"

namespace zanfer::gui {

// What was chosen in a finished row's link menu, with the row's URL and file name.
struct UploadLinkPick {
    LinkChoice choice;
    std::string url;
    std::string name;
};

// What the user clicked while the view was drawn; the fields are applied after drawing.
struct UploadViewClicks {
    bool toggle_api_key = false;  // "表示" / "隠す"
    bool copy_api_key = false;
    bool pick_files = false;                // "📁 ファイルを選択"
    bool paste = false;                     // "📋 クリップボードから"
    bool screenshot = false;                // "📷 スクリーンショット"
    std::optional<std::string> open_url;    // a finished row's link
    std::optional<std::string> copy_url;    // a finished row's "コピー"
    std::optional<std::string> qr_url;      // a finished row's "QR"
    SharedUploadEntry cancel;               // a row's "キャンセル"
    SharedUploadEntry retry;                // a row's "再試行"
    std::optional<UploadLinkPick> link;     // a finished row's link menu (a right click on its URL)
    bool copy_all_urls = false;             // "すべてのURLをコピー"
    std::optional<LinkFormat> copy_all_as;  // its menu
    bool clear_finished = false;            // "完了した行を消去"
};

// Draws the view. The comment and password fields edit `drafts` in place, as text fields do; the password loses
// every character outside U+0020..U+007E before this returns. `files_hovered`: files are dragged over the window.
UploadViewClicks draw_upload_view(const UploaderApp& app, Drafts& drafts, bool files_hovered);

// Applies the clicks through UploaderApp.
void apply(UploaderApp& app, const UploadViewClicks& clicks);

}  // namespace zanfer::gui
