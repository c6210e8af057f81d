// Canned answers queued per method and path, and the latch that holds stalled answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "test_service/scripted_answer.h"

namespace zanfer::test_support {

class ScriptTable {
  public:
    void add(const std::string& method, const std::string& path, ScriptedAnswer answer);
    void clear();
    // The answer for the next request to path (without query); a "once" answer is used up.
    std::optional<ScriptedAnswer> take(const std::string& method, const std::string& path);

    // Blocks the calling handler; true when released, false when the service stops.
    bool stall();
    void release_stalled();
    std::size_t stalled_count() const;
    bool wait_for_stalled(std::size_t n, std::chrono::milliseconds timeout) const;
    // Blocks the calling handler until `until`; false, at once, when the service stops.
    bool pause(std::chrono::steady_clock::time_point until);
    // Wakes every stalled handler for good.
    void stop();

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::pair<std::string, std::string>, std::deque<ScriptedAnswer>> answers_;
    std::uint64_t release_generation_ = 0;
    std::size_t stalled_ = 0;
    bool stopping_ = false;
};

}  // namespace zanfer::test_support
