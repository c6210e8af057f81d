// The window's background jobs: each runs one service operation on the runtime, detached, and reports exactly
// one TaskEvent (the upload-limit job none when it fails), then asks the window to repaint.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/zip/folder_archive.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "gui/shell/repaint_handle.h"
#include "gui/state/event_channel.h"
#include "gui/state/task_event.h"
#include "platform/clipboard/contents.h"
#include "platform/files/temporary_file.h"

namespace zanfer::gui {

using EventSender = Sender<TaskEvent>;
using EventReceiver = Receiver<TaskEvent>;

class UploadQueue;

// A job's end of the channel: every event it sends carries the origin the job was started with.
class JobSender {
  public:
    JobSender(EventSender tx, JobOrigin origin) : tx_(std::move(tx)), origin_(origin) {}
    void send(TaskEvent event) const { tx_.send(with_origin(std::move(event), origin_)); }

  private:
    EventSender tx_;
    JobOrigin origin_;
};

// Every job runs with `settings` as they are now; later changes never reach it once it runs (an upload still waiting
// in the UploadQueue is repointed, see UploadQueue::repoint). The upload job runs on a client kept by its slot of
// the UploadQueue, every other job builds its own.
void spawn_upload_limit_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                            JobOrigin origin = {});
void spawn_file_list_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                         const RepaintHandle& repaint, JobOrigin origin = {});
// Hands the upload to `uploads`, which runs it as soon as one of its slots is free, with the settings, comment and
// download password given here, on a client kept for that slot when one with the same domain and key is there.
// The entry gets the upload's cancel.
// `temporary`, when given, is the file's own holder: the file goes once the upload has ended. `archive`, when
// given, is what goes: the folder `path` as one ZIP archive.
void spawn_upload_job(UploadQueue& uploads, const Settings& settings, std::filesystem::path path, std::string comment,
                      std::string download_password, SharedUploadEntry entry, JobOrigin origin = {},
                      std::shared_ptr<const platform::TemporaryFile> temporary = {},
                      std::shared_ptr<const api::FolderArchive> archive = {});

// Reads the clipboard (files, or an image written to a temporary file) with an image held to `image_cap` bytes;
// sends one ClipboardTaken.
using ClipboardReader = std::function<platform::Paste(std::uint64_t image_cap)>;
void spawn_clipboard_job(const RuntimeHandle& runtime, EventSender tx, const RepaintHandle& repaint,
                         ClipboardReader read, std::uint64_t image_cap);
// Shows the system's open-file dialog and waits for it to close; the files chosen, in the dialog's order.
using FilePicker = std::function<std::vector<std::filesystem::path>()>;
// Runs the picker beside the window, which goes on drawing while the dialog is open; sends one FilesPicked.
void spawn_picker_job(const RuntimeHandle& runtime, EventSender tx, const RepaintHandle& repaint, FilePicker pick);
// Tries `settings` as the settings window has them typed: the upload limit, and with a key the quota, whose account
// it reports; sends one ConnectionChecked for `check`.
void spawn_connection_check_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                                const RepaintHandle& repaint, std::uint64_t check);
void spawn_delete_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                      const RepaintHandle& repaint, std::string file_id, JobOrigin origin = {});
void spawn_update_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                      const RepaintHandle& repaint, std::string file_id, std::string comment,
                      std::string download_password, std::vector<std::string> ip_allowlist, JobOrigin origin = {});

// What a job reports when no thread could be started for it, or when it failed in a way no request explains.
inline constexpr const char* JOB_START_FAILED = "could not start a background job";
inline constexpr const char* JOB_FAILED = "internal error in a background job";

}  // namespace zanfer::gui
