/*
 * Queues scripted answers by method and path, and parks threads until they are released or the
 * table is stopped. All waits share one mutex and one condition variable, so a wake-up may be
 * meant for another waiter and each rechecks its own condition.
 */
#include "test_service/script_table.h"

namespace zanfer::test_support {

void ScriptTable::add(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[{method, path}].push_back(std::move(answer));
}

void ScriptTable::clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
}

std::optional<ScriptedAnswer> ScriptTable::take(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find({method, path});
    if (it == answers_.end() || it->second.empty()) return std::nullopt;
    ScriptedAnswer answer = it->second.front();
    // A repeating answer stays in front, so answers queued behind it are not reached until
    // clear().
    if (answer.repeat == AnswerRepeat::once) it->second.pop_front();
    return answer;
}

bool ScriptTable::stall() {
    std::unique_lock lock(mutex_);
    // Remembers the release count at entry: a thread that saw 4 leaves when it becomes 5, while
    // one arriving afterwards waits for the next release.
    const std::uint64_t generation = release_generation_;
    ++stalled_;
    // Wakes wait_for_stalled, whose count has just grown.
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || release_generation_ != generation; });
    --stalled_;
    return !stopping_;
}

void ScriptTable::release_stalled() {
    {
        std::lock_guard lock(mutex_);
        ++release_generation_;
    }
    changed_.notify_all();
}

std::size_t ScriptTable::stalled_count() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}

bool ScriptTable::wait_for_stalled(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return stalled_ >= n; });
}

bool ScriptTable::pause(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, until, [&] { return stopping_; });
    return !stopping_;
}

void ScriptTable::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

}  // namespace zanfer::test_support
