// What the folder dialog's answers do.
#include "gui/state/folder_uploads.h"

#include <mutex>
#include <utility>

#include "api/local_file.h"
#include "api/zip/folder_archive.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"
#include "platform/files/file_status.h"
#include "platform/files/folder_listing.h"
#include "platform/os_error.h"

namespace zanfer::gui {

std::uint64_t upload_size(const UploadEntry& entry, const std::filesystem::path& path) {
    std::shared_ptr<const api::FolderArchive> archive;
    {
        const std::lock_guard lock(entry.mutex);
        archive = entry.archive;
    }
    return archive ? archive->length() : api::local_file_size(path);
}

void UploaderApp::answer_folder(FolderAnswer answer) {
    if (state_.folder_questions.empty()) {
        return;
    }
    const std::filesystem::path folder = std::move(state_.folder_questions.front());
    state_.folder_questions.pop_front();
    if (answer == FolderAnswer::Archive && require_domain()) {
        upload_folder_archive(folder);
    } else if (answer == FolderAnswer::Files) {
        upload_folder_files(folder);
    }
}

void UploaderApp::upload_folder_archive(const std::filesystem::path& folder) {
    batch_.close_if_over();
    auto listed = api::FolderArchive::list(folder);
    auto entry = std::make_shared<UploadEntry>(api::folder_name(folder) + ".zip");
    entry->order = std::make_shared<const UploadOrder>(
        UploadOrder{folder, drafts_.upload_comment, drafts_.download_password, nullptr});
    state_.uploads.push_front(entry);
    if (!listed) {
        entry->error = listed.error();
        entry->cause = listed.cause();
        return;
    }
    entry->archive = std::move(listed).value();
    // The archive's whole length is what the service receives, and what its limit is held to.
    const std::uint64_t size = entry->archive->length();
    if (state_.upload_limit && size > *state_.upload_limit) {
        entry->error = size_limit_message(*state_.upload_limit);
        entry->over_limit = true;
        return;
    }
    send_upload(entry, *entry->order, size);
}

void UploaderApp::upload_folder_files(const std::filesystem::path& folder) {
    const platform::FolderListing listing = platform::list_folder(folder);
    std::vector<std::filesystem::path> paths;
    for (const auto& item : listing.items) {
        if (!item.folder) {
            // The file by its own name in the folder: a link inside it goes by the link's name, as a dropped one.
            paths.push_back(folder / item.relative);
        }
    }
    start_uploads(paths);
    // What could not be listed is said in a row of its own, so that no file goes missing unseen.
    for (const auto& problem : listing.problems) {
        auto row = std::make_shared<UploadEntry>(api::folder_name(folder / problem.relative),
                                                 platform::describe_os_error(problem.error));
        row->cause = api::FailureCause::UnreadableFile;
        state_.uploads.push_front(std::move(row));
    }
}

bool UploaderApp::relist_archive(const SharedUploadEntry& entry, const UploadOrder& order) {
    {
        const std::lock_guard lock(entry->mutex);
        if (!entry->archive) {
            return true;
        }
    }
    auto listed = api::FolderArchive::list(order.path);
    const std::lock_guard lock(entry->mutex);
    if (!listed) {
        entry->error = listed.error();
        entry->cause = listed.cause();
        entry->over_limit = false;
        entry->cancelled = false;
        return false;
    }
    entry->archive = std::move(listed).value();
    return true;
}

}  // namespace zanfer::gui
