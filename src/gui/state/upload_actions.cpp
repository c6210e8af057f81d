// What the upload tab's rows do: the paths of a drop, a paste or the picker made into rows a slice at a time and
// handed to the queue, and a row cancelled, sent again, copied or cleared.
#include "gui/state/uploader_app.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/local_file.h"
#include "gui/state/folder_uploads.h"
#include "gui/state/link_text.h"
#include "gui/state/state_text.h"
#include "platform/files/file_status.h"

namespace zanfer::gui {

void UploaderApp::start_uploads(std::vector<std::filesystem::path> paths,
                                std::shared_ptr<const platform::TemporaryFile> temporary) {
    if (!require_domain()) {
        return;
    }
    pending_paths_.add(std::move(paths),
                       DropFields{drafts_.upload_comment, drafts_.download_password, std::move(temporary)});
    batch_.expect(pending_paths_.size());
    make_pending_rows();
}

void UploaderApp::make_pending_rows() {
    if (pending_paths_.empty()) {
        return;
    }
    if (state_.domain_needed) {
        pending_paths_.clear();
        return;
    }
    batch_.close_if_over();
    const UploadQueue::HandOver hand_over(upload_queue_);
    pending_paths_.take(UPLOAD_ROWS_PER_FRAME, [this](std::filesystem::path path, const DropFields& fields) {
        make_upload_row(std::move(path), fields);
    });
}

void UploaderApp::make_upload_row(std::filesystem::path path, const DropFields& fields) {
    const auto found = platform::file_status(path);
    // A folder waits for the folder dialog, which says what it becomes.
    if (found && found->directory) {
        state_.folder_questions.push_back(std::move(path));
        return;
    }
    // A size that cannot be read counts as 0, so the file is accepted and its job reports why it fails.
    const std::uint64_t size = found ? found->size : 0;
    std::optional<std::string> refusal;
    if (state_.upload_limit && size > *state_.upload_limit) {
        refusal = size_limit_message(*state_.upload_limit);
    }
    auto entry = std::make_shared<UploadEntry>(api::local_file_name(path), std::move(refusal));
    entry->over_limit = entry->error.has_value();
    auto order = std::make_shared<const UploadOrder>(
        UploadOrder{std::move(path), fields.comment, fields.download_password, fields.temporary});
    entry->order = order;
    state_.uploads.push_front(entry);
    if (!entry->error) {
        send_upload(entry, *order, size);
    }
}

void UploaderApp::send_upload(const SharedUploadEntry& entry, const UploadOrder& order, std::uint64_t size) {
    batch_.add(entry, size);
    std::shared_ptr<const api::FolderArchive> archive;
    {
        const std::lock_guard lock(entry->mutex);
        archive = entry->archive;
        entry->size = size;
    }
    // The domain and key go together, as they are in force now: every upload and every retry goes where the user
    // points when it is handed over. If they change while it still waits, the queue repoints it (save_settings).
    spawn_upload_job(upload_queue_, state_.settings, order.path, order.comment, order.download_password, entry,
                     job_origin(), order.temporary, std::move(archive));
}

void UploaderApp::cancel_upload(const SharedUploadEntry& entry) {
    std::shared_ptr<api::UploadCancel> cancel;
    {
        const std::lock_guard lock(entry->mutex);
        if (!can_cancel(*entry)) {
            return;
        }
        cancel = entry->cancel;
    }
    if (upload_queue_.withdraw(*entry)) {
        cancel->request();
        batch_.ended(*entry);
        const std::lock_guard lock(entry->mutex);
        entry->cancelled = true;
        return;
    }
    // Its job has it: it stops at its next step unless the body's last piece went out meanwhile, and reports.
    cancel->request();
}

void UploaderApp::retry_upload(const SharedUploadEntry& entry) {
    std::shared_ptr<const UploadOrder> order;
    {
        const std::lock_guard lock(entry->mutex);
        if (!can_retry(*entry)) {
            return;
        }
        order = entry->order;
    }
    // Before the row runs again: a batch whose uploads have all ended, this one among them, is over.
    batch_.close_if_over();
    if (!relist_archive(entry, *order)) {
        return;
    }
    const std::uint64_t size = upload_size(*entry, order->path);
    std::optional<std::string> refusal;
    // The known limit is the one of the settings in force, which the retry goes out with.
    if (state_.upload_limit && size > *state_.upload_limit) {
        refusal = size_limit_message(*state_.upload_limit);
    }
    {
        const std::lock_guard lock(entry->mutex);
        entry->error = refusal;
        entry->over_limit = refusal.has_value();
        // The last failure's cause is not this attempt's, whatever becomes of it.
        entry->cause = api::FailureCause::None;
        entry->cancelled = false;
        entry->progress = 0.0;
        // Waiting again, as a row just made: the last attempt's start and speed are not this one's.
        entry->rate = TransferRate{};
        entry->cancel.reset();
    }
    if (!refusal) {
        send_upload(entry, *order, size);
    }
}

void UploaderApp::copy_all_upload_urls(LinkFormat format) {
    std::string text;
    std::size_t count = 0;
    // In the order the files were dropped: the rows stand newest first.
    std::for_each(state_.uploads.rbegin(), state_.uploads.rend(), [&](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        if (entry->url) {
            text += count++ == 0 ? "" : "\n";
            text += link_text(format, *entry->url, entry->file_name);
        }
    });
    if (count == 0) {
        return;
    }
    state_.copied_text = std::move(text);
    show_status(std::to_string(count) + "件のURLをコピーしました");
}

void UploaderApp::clear_finished_uploads() {
    std::erase_if(state_.uploads, [](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        return is_finished(*entry);
    });
}

std::size_t UploaderApp::finished_uploads() const {
    return static_cast<std::size_t>(
        std::count_if(state_.uploads.begin(), state_.uploads.end(), [](const SharedUploadEntry& entry) {
            const std::lock_guard lock(entry->mutex);
            return is_finished(*entry);
        }));
}

void UploaderApp::pick_files() {
    if (!require_domain() || state_.picking_files) {
        return;
    }
    state_.picking_files = true;
    spawn_picker_job(runtime_, tx_, repaint_, file_picker_);
}

void UploaderApp::take_picked(FilesPicked& picked) {
    state_.picking_files = false;
    if (picked.paths.empty()) {
        return;
    }
    // The window went on while the picker was open: its rows are shown where they are made, as a paste's.
    show_tab(Tab::Upload);
    start_uploads(std::move(picked.paths));
}

}  // namespace zanfer::gui
