// The "ファイル設定を編集" window, open while a file's settings are edited: its comment, download password and IP
// allow-list, and "💾 保存".
#pragma once

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

struct EditFileClicks {
    bool save = false;    // "💾 保存", or Enter (not in the allow-list, where it starts a line)
    bool closed = false;  // the window's close button, or Escape
};

// Draws nothing while no form is open. The fields edit `drafts.edit` in place; the save stays off while a save of
// the form runs.
EditFileClicks draw_edit_file_view(const UploaderApp& app, Drafts& drafts);
void apply(UploaderApp& app, const EditFileClicks& clicks);

}  // namespace zanfer::gui
