// One row of the window's upload list, shared between the list and the upload job that fills it in.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/failure_cause.h"
#include "api/upload_cancel.h"
#include "api/zip/folder_archive.h"
#include "core/settings.h"
#include "gui/state/transfer_rate.h"
#include "platform/files/temporary_file.h"

namespace zanfer::gui {

// What the row's own upload is, kept by the row so that "再試行" sends the same file with the comment and password
// it was dropped with, whatever the tab's fields say by then. The domain and key are not the row's: an upload
// goes with the settings in force when it is sent, so a retry goes where the user now points.
struct UploadOrder {
    std::filesystem::path path;
    std::string comment;
    std::string download_password;
    // The file's holder when it was written for this upload (a pasted image): kept while a retry may send it.
    std::shared_ptr<const platform::TemporaryFile> temporary;
};

// Guarded by `mutex`: the job writes `progress`, the window writes the outcome and reads everything to draw.
// Holders take the lock for a few field accesses only, never across a network wait. Only the GUI thread writes
// the fields that say which state the row is in (`url`, `error`, `cause`, `cancelled`), so the GUI thread may
// read those without the lock. (A C++ mutex is not
// poisoned by a holder that throws: the guard's destructor releases it, so every taker always gets it.)
struct UploadEntry {
    mutable std::mutex mutex;
    std::string file_name;
    std::optional<std::string> url;                     // finished
    std::optional<std::string> error;                   // failed
    api::FailureCause cause = api::FailureCause::None;  // why it failed, when that is known
    bool over_limit = false;                            // refused before sending, for a size over the service's limit
    bool cancelled = false;                             // stopped by the user before its body was sent
    double progress = 0.0;                              // fraction of the file handed to the HTTP client
    // Stops the upload under way (or waiting); a fresh one for every attempt, none for a row refused at once.
    std::shared_ptr<api::UploadCancel> cancel;
    // Null only for rows made without one (tests): such a row offers no retry.
    std::shared_ptr<const UploadOrder> order;
    // A folder sent as one ZIP archive (the order's path is the folder): its listing as the upload sends it.
    std::shared_ptr<const api::FolderArchive> archive;
    // The bytes the upload sends, as known when it was handed over, and how fast they go: the job samples the
    // progress as it writes it.
    std::uint64_t size = 0;
    TransferRate rate;

    explicit UploadEntry(std::string name, std::optional<std::string> refusal = std::nullopt)
        : file_name(std::move(name)), error(std::move(refusal)) {}
};

using SharedUploadEntry = std::shared_ptr<UploadEntry>;

// The row's state, tested in this order; the caller holds the lock.
inline bool is_finished(const UploadEntry& entry) { return entry.url.has_value(); }
inline bool is_failed(const UploadEntry& entry) { return !entry.url && entry.error.has_value(); }
inline bool is_cancelled(const UploadEntry& entry) { return !entry.url && !entry.error && entry.cancelled; }
inline bool is_in_progress(const UploadEntry& entry) { return !entry.url && !entry.error && !entry.cancelled; }

// "キャンセル" is offered while the body is still going out (or waits for a slot): not once the bar reads
// "最終処理中...", nor after the cancel was asked for and the job has yet to report it.
inline bool can_cancel(const UploadEntry& entry) {
    return is_in_progress(entry) && entry.cancel && entry.cancel->open() && static_cast<float>(entry.progress) < 1.0F;
}
// Whether sending the row's file again can end otherwise: not for a file over the limit, which meets the same
// limit again, nor for a path that names a folder, which no upload of a file can send.
inline bool retry_can_mend(const UploadEntry& entry) {
    return !entry.over_limit && entry.cause != api::FailureCause::Folder;
}
// "再試行" is offered once the upload was cancelled, or failed for a reason that a retry can mend.
inline bool can_retry(const UploadEntry& entry) {
    return ((is_failed(entry) && retry_can_mend(entry)) || is_cancelled(entry)) && entry.order != nullptr;
}
// Handed to the queue and waiting there for a slot: no upload of it has started yet. The caller holds the lock.
inline bool is_waiting(const UploadEntry& entry) { return is_in_progress(entry) && !entry.rate.started(); }

// A consistent copy of an entry's fields, taken under its lock, for drawing and tests.
struct UploadEntryView {
    std::string file_name;
    std::optional<std::string> url;
    std::optional<std::string> error;
    api::FailureCause cause = api::FailureCause::None;
    double progress = 0.0;
    bool cancelled = false;
};

inline UploadEntryView snapshot(const UploadEntry& entry) {
    const std::lock_guard lock(entry.mutex);
    return {entry.file_name, entry.url, entry.error, entry.cause, entry.progress, entry.cancelled};
}

}  // namespace zanfer::gui
