// The executor behind both faces: every job runs on a thread of its own at
// once, so no job ever waits for another to finish before it starts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace zanfer {

namespace detail {
struct RuntimeState {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
    // Every job's thread until it is joined, and those whose job is over. A thread still has work after its job:
    // the destructors of its thread-local state (TLS libraries keep some), so "idle" also joins them.
    std::map<std::thread::id, std::thread> threads;
    std::vector<std::thread::id> ended;

    RuntimeState() = default;
    RuntimeState(const RuntimeState&) = delete;
    RuntimeState& operator=(const RuntimeState&) = delete;
    RuntimeState(RuntimeState&&) = delete;
    RuntimeState& operator=(RuntimeState&&) = delete;
    // The last owner may be a job's own thread, spawned through a handle that outlived its runtime.
    ~RuntimeState() {
        for (auto& [id, thread] : threads) {
            thread.detach();
        }
    }
};
}  // namespace detail

// A cloneable handle through which any thread starts jobs on the runtime.
class RuntimeHandle {
  public:
    // Starts `job` detached. Returns false when no thread could be started; the job then never runs.
    bool spawn(std::function<void()> job) const;

    // Starts `job` and returns a future for its result; an exception it throws arrives through the future.
    template <typename F>
    std::future<std::invoke_result_t<F>> submit(F job) const {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(job));
        auto result = task->get_future();
        if (!spawn([task] { (*task)(); })) {
            throw std::runtime_error("cannot start a runtime thread");
        }
        return result;
    }

    // Blocks until no job is running and every job's thread has ended.
    void wait_idle() const;

    std::size_t running_jobs() const;

  private:
    friend class Runtime;
    explicit RuntimeHandle(std::shared_ptr<detail::RuntimeState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::RuntimeState> state_;
};

// Owns the runtime. Shutting it down waits for the running jobs to end.
class Runtime {
  public:
    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    Runtime(Runtime&&) noexcept = default;
    Runtime& operator=(Runtime&&) noexcept = default;
    ~Runtime();

    RuntimeHandle handle() const { return RuntimeHandle(state_); }

    void shutdown();

  private:
    std::shared_ptr<detail::RuntimeState> state_;
};

}  // namespace zanfer
