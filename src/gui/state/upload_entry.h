// One row of the window's upload list, shared between the list and the upload job that fills it in.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/failure_cause.h"

namespace zanfer::gui {

// Guarded by `mutex`: the job writes `progress`, the window writes the outcome and reads everything to draw.
// Holders take the lock for a few field accesses only, never across a network wait. (A C++ mutex is not
// poisoned by a holder that throws: the guard's destructor releases it, so every taker always gets it.)
struct UploadEntry {
    mutable std::mutex mutex;
    std::string file_name;
    std::optional<std::string> url;           // finished
    std::optional<std::string> error;         // failed
    FailureCause cause = FailureCause::None;  // why it failed, when that is known
    double progress = 0.0;                    // fraction of the file handed to the HTTP client

    explicit UploadEntry(std::string name, std::optional<std::string> refusal = std::nullopt)
        : file_name(std::move(name)), error(std::move(refusal)) {}
};

using SharedUploadEntry = std::shared_ptr<UploadEntry>;

// A consistent copy of an entry's fields, taken under its lock, for drawing and tests.
struct UploadEntryView {
    std::string file_name;
    std::optional<std::string> url;
    std::optional<std::string> error;
    FailureCause cause = FailureCause::None;
    double progress = 0.0;
};

inline UploadEntryView snapshot(const UploadEntry& entry) {
    const std::lock_guard lock(entry.mutex);
    return {entry.file_name, entry.url, entry.error, entry.cause, entry.progress};
}

}  // namespace zanfer::gui
