// The service's record of every request, in the order their heads and bodies were complete.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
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

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace zanfer::test_support
