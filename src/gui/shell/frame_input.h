// What the shell gathers for one frame besides ImGui's own input: the frame reads it, the shell fills it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace zanfer::gui {

struct FrameInput {
    std::vector<std::filesystem::path> dropped_files;  // dropped in this frame, in drop order
    std::size_t hovered_files = 0;                     // files being dragged over the window now
};

}  // namespace zanfer::gui
