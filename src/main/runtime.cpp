/*
 * Runs each job on a detached thread and counts the unfinished ones in state shared by the
 * handles. spawn raises the count, the job's thread lowers it, and wait_idle sleeps until it is
 * zero.
 */
#include "main/runtime.h"

#include <exception>
#include <system_error>
#include <thread>

namespace zanfer {

bool RuntimeHandle::spawn(std::function<void()> job) const {
    {
        // Counted before the thread exists, so a wait_idle right after spawn cannot miss the job.
        const std::lock_guard lock(state_->mutex);
        ++state_->running;
    }
    // Holds its own reference to the state, which a detached thread may need after the handle is
    // gone.
    auto finished = [state = state_] {
        const std::lock_guard lock(state->mutex);
        if (--state->running == 0) {
            state->idle.notify_all();
        }
    };
    try {
        std::thread([job = std::move(job), finished]() mutable {
            // A job reports its own failures; an exception that still escapes must not take the process down.
            try {
                job();
            } catch (...) {  // NOLINT(bugprone-empty-catch)
            }
            finished();
        }).detach();
    } catch (const std::system_error&) {
        finished();
        return false;
    }
    return true;
}

void RuntimeHandle::wait_idle() const {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->running == 0; });
}

std::size_t RuntimeHandle::running_jobs() const {
    const std::lock_guard lock(state_->mutex);
    return state_->running;
}

Runtime::Runtime() : state_(std::make_shared<detail::RuntimeState>()) {}

Runtime::~Runtime() {
    // A moved-from Runtime has no state to wait on.
    if (state_) {
        shutdown();
    }
}

void Runtime::shutdown() { handle().wait_idle(); }  // NOLINT(readability-make-member-function-const): ends the runtime

}  // namespace zanfer
