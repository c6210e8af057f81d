#include "core/runtime.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace zanfer {

namespace {

// Takes the threads whose job is over out of `state`; the caller joins them without the lock.
std::vector<std::thread> take_ended(detail::RuntimeState& state) {
    std::vector<std::thread> ended;
    for (const auto id : state.ended) {
        if (auto found = state.threads.find(id); found != state.threads.end()) {
            ended.push_back(std::move(found->second));
            state.threads.erase(found);
        }
    }
    state.ended.clear();
    return ended;
}

void join_all(std::vector<std::thread>& threads) {
    for (auto& thread : threads) {
        thread.join();
    }
}

}  // namespace

bool RuntimeHandle::spawn(std::function<void()> job) const {
    auto finished = [state = state_] {
        const std::lock_guard lock(state->mutex);
        state->ended.push_back(std::this_thread::get_id());
        if (--state->running == 0) {
            state->idle.notify_all();
        }
    };
    std::vector<std::thread> ended;
    bool started = false;
    {
        // The thread is recorded before its job can end: its end takes this lock.
        const std::lock_guard lock(state_->mutex);
        ended = take_ended(*state_);
        try {
            std::thread thread([job = std::move(job), finished]() mutable {
                // A job reports its own failures; an exception that still escapes must not take the process down.
                try {
                    job();
                } catch (...) {  // NOLINT(bugprone-empty-catch)
                }
                finished();
            });
            const auto id = thread.get_id();
            state_->threads.emplace(id, std::move(thread));
            ++state_->running;
            started = true;
        } catch (const std::system_error&) {
            started = false;
        }
    }
    // Threads of jobs that are over are joined here, so a runtime that is never shut down keeps none of them.
    join_all(ended);
    return started;
}

void RuntimeHandle::wait_idle() const {
    std::vector<std::thread> ended;
    {
        std::unique_lock lock(state_->mutex);
        state_->idle.wait(lock, [&] { return state_->running == 0; });
        ended = take_ended(*state_);
    }
    join_all(ended);
}

std::size_t RuntimeHandle::running_jobs() const {
    const std::lock_guard lock(state_->mutex);
    return state_->running;
}

Runtime::Runtime() : state_(std::make_shared<detail::RuntimeState>()) {}

Runtime::~Runtime() {
    if (state_) {
        shutdown();
    }
}

void Runtime::shutdown() { handle().wait_idle(); }  // NOLINT(readability-make-member-function-const): ends the runtime

}  // namespace zanfer
