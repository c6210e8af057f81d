/*
 * Keeps the recorded requests under one mutex and wakes waiting threads whenever one is added.
 */
#include "test_service/request_log.h"

#include <utility>

namespace zanfer::test_support {

void RequestLog::append(RecordedRequest request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> RequestLog::snapshot() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool RequestLog::wait_for(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a count already reached returns at once.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

}  // namespace zanfer::test_support
