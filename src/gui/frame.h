// The frame: once per frame on the GUI thread, applies the jobs' events and rebuilds the whole window from
// UploaderApp.
#pragma once

#include "gui/shell/frame_input.h"
#include "gui/state/uploader_app.h"

namespace zanfer::gui {

// Steps 1 to 10: drain events, take a close request, dropped files (and a Ctrl+V paste, a Ctrl+O pick), top bar,
// status bar, central area, the dialog windows, drop overlay; what was clicked in a part is applied once it is drawn.
// Between ImGui::NewFrame and ImGui::Render; the caller puts `app.take_copied_text()` on the clipboard, and ends
// the loop once `app.state().closing` holds.
// The dropped files are taken out of `input` (a drop may hold hundreds of thousands of paths, not to be copied).
void draw_frame(UploaderApp& app, FrameInput& input);
inline void draw_frame(UploaderApp& app, FrameInput&& input) { draw_frame(app, input); }

}  // namespace zanfer::gui
