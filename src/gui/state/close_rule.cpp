#include "gui/state/close_rule.h"

#include <algorithm>
#include <mutex>

namespace zanfer::gui {

bool uploads_under_way(const std::deque<SharedUploadEntry>& uploads, std::size_t rows_pending) {
    if (rows_pending != 0) {
        return true;
    }
    return std::any_of(uploads.begin(), uploads.end(), [](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        // A row whose cancel was taken stops at its job's next step: closing cuts short nothing the user wants.
        const bool stopping = entry->cancel && entry->cancel->cancelled();
        return is_in_progress(*entry) && !stopping;
    });
}

}  // namespace zanfer::gui
