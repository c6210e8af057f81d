/*
 * Queues dropped paths and hands them out in slices, oldest first. The count in waiting_ spans all
 * queued drops, so adding, taking and clearing each change it along with the queue.
 */
#include "gui/state/pending_paths.h"

#include <utility>

namespace zanfer::gui {

void PendingPaths::add(std::vector<std::filesystem::path> paths, DropFields fields) {
    if (paths.empty()) {
        return;
    }
    waiting_ += paths.size();
    drops_.push_back({std::move(paths), 0, std::move(fields)});
}

std::size_t PendingPaths::take(std::size_t most, const Take& take) {
    std::size_t taken = 0;
    // With drops of 3 and 4 paths, taking 5 empties the first and leaves the second's next at 2.
    while (taken < most && !drops_.empty()) {
        Drop& drop = drops_.front();
        while (taken < most && drop.next < drop.paths.size()) {
            // Counted first: a `take` that throws does not hand the same path over again.
            std::filesystem::path& path = drop.paths[drop.next++];
            --waiting_;
            ++taken;
            take(std::move(path), drop.fields);
        }
        if (drop.next == drop.paths.size()) {
            drops_.pop_front();
        }
    }
    return taken;
}

void PendingPaths::clear() {
    drops_.clear();
    waiting_ = 0;
}

}  // namespace zanfer::gui
