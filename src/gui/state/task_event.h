// The one message a background job sends to the window when it has finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/api_result.h"
#include "api/failure_cause.h"
#include "api/json/records.h"
#include "gui/state/upload_entry.h"
#include "platform/clipboard/contents.h"
#include "platform/desktop/screen_capture.h"

namespace zanfer::gui {

// Where a job came from, so that its answer lands only on the state it belongs to. Every event carries the
// origin its job was started with.
struct JobOrigin {
    // UploaderApp::settings_generation when the job started: answers about the service or the account from
    // before a change of settings are no longer the window's.
    std::uint64_t settings_generation = 0;
    // The edit form whose save started the job; 0 for every other job.
    std::uint64_t edit_form = 0;
};

struct UploadDone {
    std::string url;
    SharedUploadEntry entry;
    JobOrigin origin{};
};

// A failure's `message` is shown as the operation worded it; `cause` is what is known of why, shown beside it.
struct UploadFailed {
    std::string message;
    SharedUploadEntry entry;
    api::FailureCause cause = api::FailureCause::None;
    JobOrigin origin{};
};

struct FileListLoaded {
    std::vector<api::ZanferFile> files;
    api::QuotaInfo quota;
    JobOrigin origin{};
};

struct FileListFailed {
    std::string message;
    api::FailureCause cause = api::FailureCause::None;
    JobOrigin origin{};
};

struct FileDeleted {
    std::string id;  // the id the job was given
    JobOrigin origin{};
};

struct FileUpdated {
    JobOrigin origin{};
};

struct ActionFailed {
    std::string message;
    api::FailureCause cause = api::FailureCause::None;
    JobOrigin origin{};
};

struct UploadLimitLoaded {
    std::uint64_t file_max_mb = 0;
    JobOrigin origin{};
};

// An upload job that stopped at the user's "キャンセル" before its body was sent whole.
struct UploadCancelled {
    SharedUploadEntry entry;
    JobOrigin origin{};
};

// What the clipboard job found: files or an image ready for upload, or nothing.
struct ClipboardTaken {
    platform::Paste paste;
    std::uint64_t image_cap = 0;  // the cap the image was held to, which a refusal names
    JobOrigin origin{};
};

// What the file picker's job brings back: the files chosen, nothing when the picker was cancelled.
struct FilesPicked {
    std::vector<std::filesystem::path> paths;
    JobOrigin origin{};
};

// What the screenshot job took: the picture's file, or why there is none.
struct ScreenshotTaken {
    platform::Capture capture;
    std::uint64_t cap = 0;  // the cap a portal's picture was held to, which a refusal names
    JobOrigin origin{};
};

// What the settings window's connection check found: the service answered (`failure` empty), with the name of the
// key's account when a key was tried; or why it could not be used.
struct ConnectionChecked {
    std::uint64_t check = 0;  // the check it answers (ConnectionCheck::number)
    std::optional<api::Failure> failure;
    std::string account;
    JobOrigin origin{};
};

using TaskEvent =
    std::variant<UploadDone, UploadFailed, FileListLoaded, FileListFailed, FileDeleted, FileUpdated, ActionFailed,
                 UploadLimitLoaded, UploadCancelled, ClipboardTaken, FilesPicked, ScreenshotTaken, ConnectionChecked>;

inline const JobOrigin& origin_of(const TaskEvent& event) {
    return std::visit([](const auto& alternative) -> const JobOrigin& { return alternative.origin; }, event);
}

inline TaskEvent with_origin(TaskEvent event, const JobOrigin& origin) {
    std::visit([&](auto& alternative) { alternative.origin = origin; }, event);
    return event;
}

}  // namespace zanfer::gui
