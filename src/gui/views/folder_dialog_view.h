// The folder dialog, for the first folder dropped or pasted that waits: "フォルダ「name」をアップロードします" where a
// title would stand, and its three answers.
#pragma once

#include <optional>

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

struct FolderDialogClicks {
    // The answer clicked (Enter gives "ZIPにまとめる", Escape "キャンセル"), nothing while none is.
    std::optional<FolderAnswer> answer;
};

// Draws nothing while no folder waits.
FolderDialogClicks draw_folder_dialog_view(const UploaderApp& app);
void apply(UploaderApp& app, const FolderDialogClicks& clicks);

}  // namespace zanfer::gui
