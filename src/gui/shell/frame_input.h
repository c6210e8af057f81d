// What the shell gathers for one frame besides ImGui's own input: the frame reads it, the shell fills it.
#pragma once

#include <filesystem>
#include <vector>

namespace zanfer::gui {

struct FrameInput {
    std::vector<std::filesystem::path> dropped_files;  // dropped in this frame, in drop order
    bool files_hovered = false;                        // files are being dragged over the window now
};

}  // namespace zanfer::gui
