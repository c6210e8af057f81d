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
        return is_in_progress(*entry);
    });
}

}  // namespace zanfer::gui
