// The window's uploads, a bounded number at a time: a drop of thousands of files must not open thousands of files
// and connections at once. The others wait in the order they were handed over, and every slot keeps its client,
// and so its kept-alive connection, from one upload to the next.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "core/runtime.h"
#include "core/settings.h"
#include "gui/state/jobs.h"
#include "gui/state/repaint_handle.h"
#include "gui/state/task_event.h"
#include "gui/state/upload_entry.h"

namespace zanfer::gui {

// Uploads in flight at once, as a browser keeps a handful of connections to one host.
inline constexpr std::size_t MAX_PARALLEL_UPLOADS = 6;

// One upload as it was handed over: the settings, comment and password it goes out with are fixed here.
struct PendingUpload {
    Settings settings;
    std::filesystem::path path;
    std::string comment;
    std::string download_password;
    SharedUploadEntry entry;
    JobOrigin origin;
};

namespace detail {
struct UploadSlots;
}

class UploadQueue {
  public:
    UploadQueue(RuntimeHandle runtime, EventSender tx, RepaintHandle repaint, std::size_t slots = MAX_PARALLEL_UPLOADS);
    // Uploads still waiting are dropped; those in flight finish and report as usual.
    ~UploadQueue();
    UploadQueue(const UploadQueue&) = delete;
    UploadQueue& operator=(const UploadQueue&) = delete;
    UploadQueue(UploadQueue&&) = delete;
    UploadQueue& operator=(UploadQueue&&) = delete;

    // Runs the upload at once when a slot is free, else after those handed over before it. Each upload ends
    // with one UploadDone or UploadFailed carrying its origin, and a repaint.
    void push(PendingUpload upload);

    // Uploads handed over that no slot has taken yet.
    std::size_t waiting() const;

  private:
    std::shared_ptr<detail::UploadSlots> slots_;
};

}  // namespace zanfer::gui
