// Files dragged over and dropped on a native window (Windows: an OLE drop target).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace zanfer::platform {

// Registered for one window while it lives. The system calls it on the window's thread from inside the message
// loop, so the loop reads its state between messages without a lock.
class FileDropTarget {
  public:
    // Registers a drop target for `window` (an HWND); nothing when the system refuses. The window's thread must
    // have OLE initialized.
    static std::unique_ptr<FileDropTarget> register_window(void* window);

    FileDropTarget(const FileDropTarget&) = delete;
    FileDropTarget& operator=(const FileDropTarget&) = delete;
    ~FileDropTarget();  // revokes the registration

    // Files being dragged over the window now; 0 when the drag carries no files.
    std::size_t hovered() const;
    // Files dropped since the last call, in the order the source listed them.
    std::vector<std::filesystem::path> take_dropped();
    // Whether the hover state changed or files were dropped since the last call.
    bool take_changed();

    struct State;

  private:
    FileDropTarget(void* window, std::shared_ptr<State> state);

    void* window_;
    std::shared_ptr<State> state_;
};

}  // namespace zanfer::platform
