// The system's open-file dialog.
#pragma once

#include <filesystem>
#include <vector>

namespace zanfer::platform {

// The window a dialog is shown for: the system keeps the dialog above it, and the window waits for its answer. A
// window handle (HWND) on Windows; unused where the dialog is another program's (Linux).
struct DialogOwner {
    void* window = nullptr;
};

// Lets the user choose one or more existing files, with no filter, title or starting folder, and blocks until the
// dialog closes. The chosen files' full paths in the dialog's order; nothing when the user cancels or no dialog can
// be shown.
std::vector<std::filesystem::path> pick_files(DialogOwner owner);

}  // namespace zanfer::platform
