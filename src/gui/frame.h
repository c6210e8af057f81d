// The frame: once per frame on the GUI thread, applies the jobs' events and rebuilds the whole window from
// UploaderApp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

// What the shell gathered for one frame besides ImGui's own input.
struct FrameInput {
    std::vector<std::filesystem::path> dropped_files;  // dropped in this frame, in drop order
    std::size_t hovered_files = 0;                     // files being dragged over the window now
};

// Steps 1 to 10: drain events, take dropped files, top bar, status bar, central area, the three dialog
// windows, drop overlay. Between ImGui::NewFrame and ImGui::Render; the caller applies `app.copied_text`.
void draw_frame(UploaderApp& app, const FrameInput& input);

}  // namespace zanfer::gui
