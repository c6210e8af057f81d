#include "gui/state/jobs.h"

#include <memory>
#include <utility>

#include "api/api_client.h"
#include "gui/state/upload_queue.h"

namespace zanfer::gui {
namespace {

// Runs `work` as a detached job with its own client. `fail` builds the event that reports an exception escaping
// the work, or a job that could not be started; it returns nothing for the silent upload-limit job.
template <typename Work, typename Fail>
void start(const RuntimeHandle& runtime, const Settings& settings, EventSender events, JobOrigin origin,
           const RepaintHandle& repaint, Work work, Fail fail) {
    // The client is move-only and the runtime takes copyable jobs: the job owns it through a shared pointer.
    auto client = std::make_shared<api::ApiClient>(api::ApiClient::from_settings(settings));
    const JobSender tx(std::move(events), origin);
    auto job = [client, tx, repaint, work = std::move(work), fail]() mutable {
        try {
            work(*client, tx);
        } catch (...) {
            // Whatever escapes the work would end the process on this thread: it becomes the job's failure.
            if (auto event = fail(JOB_FAILED)) {
                tx.send(std::move(*event));
            }
        }
        repaint.request_repaint();
    };
    if (!runtime.spawn(std::move(job))) {
        if (auto event = fail(JOB_START_FAILED)) {
            tx.send(std::move(*event));
        }
        repaint.request_repaint();
    }
}

}  // namespace

void spawn_upload_limit_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx, JobOrigin origin) {
    // The window learns nothing of a failure here, and needs no repaint: the next frame picks the event up.
    start(
        runtime, settings, std::move(tx), origin, RepaintHandle(),
        [](const api::ApiClient& client, const JobSender& sender) {
            auto limit = client.fetch_upload_limit();
            if (limit.ok()) {
                sender.send(UploadLimitLoaded{limit.value().file_max_mb});
            }
        },
        [](const char*) { return std::optional<TaskEvent>(); });
}

void spawn_file_list_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                         const RepaintHandle& repaint, JobOrigin origin) {
    start(
        runtime, settings, std::move(tx), origin, repaint,
        [](const api::ApiClient& client, const JobSender& sender) {
            // Both requests are always made, one after the other; the quota's failure wins.
            auto quota = client.fetch_quota();
            auto files = client.list_files();
            if (!quota.ok()) {
                sender.send(FileListFailed{quota.error(), quota.cause()});
            } else if (!files.ok()) {
                sender.send(FileListFailed{files.error(), files.cause()});
            } else {
                sender.send(FileListLoaded{std::move(files).value(), std::move(quota).value()});
            }
        },
        [](const char* message) { return std::optional<TaskEvent>(FileListFailed{message}); });
}

void spawn_upload_job(UploadQueue& uploads, const Settings& settings, std::filesystem::path path, std::string comment,
                      std::string download_password, SharedUploadEntry entry, JobOrigin origin,
                      std::shared_ptr<const platform::TemporaryFile> temporary,
                      std::shared_ptr<const api::FolderArchive> archive) {
    uploads.push(PendingUpload{settings, std::move(path), std::move(comment), std::move(download_password),
                               std::move(entry), origin, nullptr, std::move(temporary), std::move(archive)});
}

void spawn_clipboard_job(const RuntimeHandle& runtime, EventSender tx, const RepaintHandle& repaint,
                         ClipboardReader read, std::uint64_t image_cap) {
    // No service is asked: the job has no client, and what it reports is the user's own action, whatever the
    // settings are by then.
    const JobSender sender(std::move(tx), JobOrigin{});
    auto job = [sender, repaint, read = std::move(read), image_cap] {
        platform::Paste paste;
        try {
            paste = read(image_cap);
        } catch (...) {
            paste = {};  // nothing read: the window says the clipboard had nothing to upload
        }
        sender.send(ClipboardTaken{std::move(paste), image_cap});
        repaint.request_repaint();
    };
    if (!runtime.spawn(job)) {
        sender.send(ClipboardTaken{{}, image_cap});
        repaint.request_repaint();
    }
}

void spawn_picker_job(const RuntimeHandle& runtime, EventSender tx, const RepaintHandle& repaint, FilePicker pick) {
    // The user's own action, as the clipboard's: no client, whatever the settings are by the time it answers.
    const JobSender sender(std::move(tx), JobOrigin{});
    auto job = [sender, repaint, pick = std::move(pick)] {
        std::vector<std::filesystem::path> paths;
        try {
            paths = pick();
        } catch (...) {
            paths.clear();  // nothing chosen, as when no dialog can be shown
        }
        sender.send(FilesPicked{std::move(paths)});
        repaint.request_repaint();
    };
    if (!runtime.spawn(job)) {
        sender.send(FilesPicked{});
        repaint.request_repaint();
    }
}

void spawn_connection_check_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                                const RepaintHandle& repaint, std::uint64_t check) {
    // About the typed settings, not those in force: the check's number, not the settings' generation, says
    // whether its answer is still wanted.
    start(
        runtime, settings, std::move(tx), JobOrigin{}, repaint,
        [check, with_key = !settings.api_key.empty()](const api::ApiClient& client, const JobSender& sender) {
            ConnectionChecked checked;
            checked.check = check;
            if (auto limit = client.fetch_upload_limit(); !limit.ok()) {
                checked.failure = limit.failure();
            } else if (with_key) {
                // The limit needs no key: only the quota tells whether the service takes this one.
                if (auto quota = client.fetch_quota(); quota.ok()) {
                    checked.account = std::move(quota).value().username;
                } else {
                    checked.failure = quota.failure();
                }
            }
            sender.send(std::move(checked));
        },
        [check](const char* message) {
            ConnectionChecked failed;
            failed.check = check;
            failed.failure = api::Failure{message};
            return std::optional<TaskEvent>(std::move(failed));
        });
}

void spawn_delete_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                      const RepaintHandle& repaint, std::string file_id, JobOrigin origin) {
    start(
        runtime, settings, std::move(tx), origin, repaint,
        [id = std::move(file_id)](const api::ApiClient& client, const JobSender& sender) {
            auto result = client.delete_file(id);
            if (result.ok()) {
                sender.send(FileDeleted{id});
            } else {
                sender.send(ActionFailed{result.error(), result.cause()});
            }
        },
        [](const char* message) { return std::optional<TaskEvent>(ActionFailed{message}); });
}

void spawn_update_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                      const RepaintHandle& repaint, std::string file_id, std::string comment,
                      std::string download_password, std::vector<std::string> ip_allowlist, JobOrigin origin) {
    start(
        runtime, settings, std::move(tx), origin, repaint,
        [id = std::move(file_id), comment = std::move(comment), password = std::move(download_password),
         ips = std::move(ip_allowlist)](const api::ApiClient& client, const JobSender& sender) {
            auto result = client.update_file_meta(id, comment, password, ips);
            if (result.ok()) {
                sender.send(FileUpdated{});
            } else {
                sender.send(ActionFailed{result.error(), result.cause()});
            }
        },
        [](const char* message) { return std::optional<TaskEvent>(ActionFailed{message}); });
}

}  // namespace zanfer::gui
