// The file list tab: the load control or quota line, and the table of the account's files with their actions.
#pragma once

#include <optional>
#include <string>

#include "api/json/records.h"
#include "gui/state/file_order.h"
#include "gui/state/uploader_app.h"
#include "gui/views/link_menu.h"

namespace zanfer::gui {

// What was chosen in a file row's link menu (a right click on its "URLコピー"), with the file's id and name.
struct FileLinkPick {
    LinkChoice choice;
    std::string id;
    std::string name;
};

// What was clicked in one frame of the file list; at most one action of each kind.
struct FileListClicks {
    bool load = false;                       // "🔄 読み込む": reload, keeping the list
    bool refresh = false;                    // "🔄 更新": empty the list, then reload
    std::optional<std::string> copy_url_of;  // id of the file whose "URLコピー" was clicked
    std::optional<std::string> qr_of;        // id of the file whose "QR" was clicked
    std::optional<FileLinkPick> link;        // a file row's link menu
    std::optional<api::ZanferFile> edit;     // the file whose "編集" was clicked
    std::optional<api::ZanferFile> remove;   // the file whose "削除" was clicked
    std::optional<FileSort> sort;            // a column's header: the order it asks for
};

// Draws the tab from the state; changes nothing.
FileListClicks draw_file_list_view(const UploaderApp& app);
// Applies one frame's clicks, after the table has been drawn.
void apply(UploaderApp& app, const FileListClicks& clicks);

}  // namespace zanfer::gui
