// Folders dropped or pasted on the window: the question they wait on and what its answers start.
#pragma once

#include <cstdint>
#include <filesystem>

#include "gui/state/upload_entry.h"

namespace zanfer::gui {

// The bytes a row's upload sends: its folder's archive, or its file, sized as the file system says now. Takes the
// row's lock.
std::uint64_t upload_size(const UploadEntry& entry, const std::filesystem::path& path);

}  // namespace zanfer::gui
