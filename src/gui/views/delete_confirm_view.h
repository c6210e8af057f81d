// The "削除の確認" window, open while a file's deletion waits for the user's word.
#pragma once

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

struct DeleteConfirmClicks {
    bool confirmed = false;  // "削除する", or Enter
    bool cancelled = false;  // "キャンセル", or Escape
    bool closed = false;     // the window's close button
};

// Draws nothing while no deletion is asked about.
DeleteConfirmClicks draw_delete_confirm_view(const UploaderApp& app);
void apply(UploaderApp& app, const DeleteConfirmClicks& clicks);

}  // namespace zanfer::gui
