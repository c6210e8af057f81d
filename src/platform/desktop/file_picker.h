// The system's open-file dialog.
#pragma once

#include <filesystem>
#include <vector>

namespace zanfer::platform {

// Lets the user choose one or more existing files, with no filter, title, starting folder or owner window, and
// blocks until the dialog closes. The chosen files' full paths in the dialog's order; nothing when the user
// cancels or no dialog can be shown.
std::vector<std::filesystem::path> pick_files();

}  // namespace zanfer::platform
