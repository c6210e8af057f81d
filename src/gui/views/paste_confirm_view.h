// The "アップロードの確認" window, which asks before files named by the clipboard's text are uploaded: the question,
// the first files' paths and how many more there are.
#pragma once

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

struct PasteConfirmClicks {
    bool confirmed = false;  // "アップロード", or Enter
    bool cancelled = false;  // "キャンセル", or Escape
    bool closed = false;     // the window's close button
};

// Draws nothing while no such files wait.
PasteConfirmClicks draw_paste_confirm_view(const UploaderApp& app);
void apply(UploaderApp& app, const PasteConfirmClicks& clicks);

}  // namespace zanfer::gui
