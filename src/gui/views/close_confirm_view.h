// The question a close of the window asks while uploads are under way: end them, or keep the window.
#pragma once

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

inline constexpr const char* CLOSE_QUESTION = "アップロード中のファイルがあります。終了しますか？";

struct CloseConfirmClicks {
    bool confirmed = false;  // "終了する", or Enter
    bool cancelled = false;  // "キャンセル", Escape, or the window's close button
};

// Draws nothing while no close waits for the answer.
CloseConfirmClicks draw_close_confirm_view(const UploaderApp& app);
void apply(UploaderApp& app, const CloseConfirmClicks& clicks);

}  // namespace zanfer::gui
