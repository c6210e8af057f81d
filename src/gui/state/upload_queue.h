// The window's uploads, a bounded number at a time: a drop of thousands of files must not open thousands of files
// and connections at once. The others wait in the order they were handed over, and every slot keeps its client,
// and so its kept-alive connection, from one upload to the next.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/upload_cancel.h"
#include "api/zip/folder_archive.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "gui/shell/repaint_handle.h"
#include "gui/state/jobs.h"
#include "gui/state/task_event.h"
#include "gui/state/upload_entry.h"
#include "platform/files/temporary_file.h"

namespace zanfer::gui {

// Uploads in flight at once, as a browser keeps a handful of connections to one host. Measured on a busy 2-core
// machine: bench/drop50 (50 files of 4 MiB) took about as long with 4, 6 or 8, all well under 50 curl processes
// at once; bench/drop2000 (2,000 files of 2 KiB) took a median 0.70 s with 4, 0.56 s with 6 and 0.51 s with 8.
inline constexpr std::size_t MAX_PARALLEL_UPLOADS = 6;

// Makes the client a slot sends its uploads with: ApiClient::from_settings, unless a test puts a transport of its
// own behind it.
using UploadClientMaker = std::function<std::unique_ptr<api::ApiClient>(const Settings&)>;

// One upload as it was handed over: the settings, comment and password it goes out with are fixed here.
struct PendingUpload {
    Settings settings;
    std::filesystem::path path;
    std::string comment;
    std::string download_password;
    SharedUploadEntry entry;
    JobOrigin origin;
    // Stops it; made by the queue when none is given.
    std::shared_ptr<api::UploadCancel> cancel;
    // The file's holder when it was written for this upload (a pasted image): it goes once the upload has ended.
    std::shared_ptr<const platform::TemporaryFile> temporary;
    // When set, `path` is a folder sent as this ZIP archive.
    std::shared_ptr<const api::FolderArchive> archive;
};

namespace detail {
struct UploadSlots;
}

class UploadQueue {
  public:
    UploadQueue(RuntimeHandle runtime, EventSender tx, RepaintHandle repaint, std::size_t slots = MAX_PARALLEL_UPLOADS,
                UploadClientMaker make_client = {});
    // Uploads still waiting are dropped; those in flight finish and report as usual.
    ~UploadQueue();
    UploadQueue(const UploadQueue&) = delete;
    UploadQueue& operator=(const UploadQueue&) = delete;
    UploadQueue(UploadQueue&&) = delete;
    UploadQueue& operator=(UploadQueue&&) = delete;

    // Runs the upload at once when a slot is free, else after those handed over before it. Each upload ends
    // with one UploadDone, UploadFailed or UploadCancelled carrying its origin, and a repaint, whatever is thrown
    // on the way; only one withdrawn while waiting ends without an event.
    void push(PendingUpload upload) noexcept;

    // Uploads pushed while one is open are queued together when it closes, under one lock, and then start the
    // slots they need at once. The uploads of a long drop would otherwise start a thread for nearly every one of
    // them whenever each fails before the next is pushed (files that are gone), a slot ending each time the queue
    // runs empty, and contend with the slots for the lock at every push. Pushes, hand-overs and every other call
    // but the slots' own come from one thread, the window's.
    class HandOver {
      public:
        explicit HandOver(UploadQueue& queue);
        ~HandOver();
        HandOver(const HandOver&) = delete;
        HandOver& operator=(const HandOver&) = delete;
        HandOver(HandOver&&) = delete;
        HandOver& operator=(HandOver&&) = delete;

      private:
        UploadQueue& queue_;
    };

    // Takes the upload of `entry` out of the queue while no slot has taken it yet: it never opens a connection and
    // sends no event. False when it is not waiting (running, or over).
    bool withdraw(const UploadEntry& entry);

    // Uploads handed over that no slot has taken yet.
    std::size_t waiting() const;
    // The rows of the uploads the slots run now, at most one per slot.
    std::vector<SharedUploadEntry> in_flight() const;

    // Every upload still waiting goes out with `settings`, domain and key together, and reports under `origin`:
    // the settings were changed, and a file not sent yet goes where the user now points. Those in flight keep
    // the settings they started with.
    void repoint(const Settings& settings, const JobOrigin& origin);

  private:
    // Spawns the job of a slot already counted as running; without a thread, fails what none will serve.
    void start_slot() noexcept;
    // The last HandOver closed: what was pushed meanwhile is queued.
    void hand_over() noexcept;

    std::shared_ptr<detail::UploadSlots> slots_;
    std::size_t hand_overs_ = 0;  // open HandOvers
    // Pushed while a HandOver is open, in order; on the window's thread only, so without the lock.
    std::vector<PendingUpload> handed_;
};

}  // namespace zanfer::gui
