// What the shell gathers for one frame besides ImGui's own input: the frame reads it, the shell fills it.
#pragma once

#include <filesystem>
#include <vector>

namespace zanfer::gui {

struct FrameInput {
    std::vector<std::filesystem::path> dropped_files;  // dropped in this frame, in drop order
    bool files_hovered = false;                        // files are being dragged over the window now
    // The window's close was asked for since the last frame (its close button, Alt+F4, the system's request): the
    // window stays until the app says it closes.
    bool close_requested = false;
};

}  // namespace zanfer::gui
