// The one message a background job sends to the window when it has finished.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "api/records.h"
#include "gui/state/upload_entry.h"

namespace zanfer::gui {

struct UploadDone {
    std::string url;
    SharedUploadEntry entry;
};

struct UploadFailed {
    std::string message;
    SharedUploadEntry entry;
};

struct FileListLoaded {
    std::vector<ZanferFile> files;
    QuotaInfo quota;
};

struct FileListFailed {
    std::string message;
};

struct FileDeleted {
    std::string id;  // the id the job was given
};

struct FileUpdated {};

struct ActionFailed {
    std::string message;
};

struct UploadLimitLoaded {
    std::uint64_t file_max_mb = 0;
};

using TaskEvent = std::variant<UploadDone, UploadFailed, FileListLoaded, FileListFailed, FileDeleted, FileUpdated,
                               ActionFailed, UploadLimitLoaded>;

}  // namespace zanfer::gui
