// The service's record of every request, in the order their heads and bodies were complete.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "test_service/recorded_request.h"

namespace zanfer::test_support {

class RequestLog {
  public:
    void append(RecordedRequest request);
    std::vector<RecordedRequest> snapshot() const;
    // True once at least n requests are recorded; false if the timeout passes first.
    bool wait_for(std::size_t n, std::chrono::milliseconds timeout) const;
    // Body bytes taken in so far, of every request, counted as they arrive (a request is recorded only at its end).
    void count_body(std::size_t bytes) { body_bytes_ += bytes; }
    std::uint64_t body_bytes() const { return body_bytes_; }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedRequest> requests_;
    std::atomic<std::uint64_t> body_bytes_{0};
};

}  // namespace zanfer::test_support
