// The executor behind both faces: every job runs on a thread of its own at
// once, so no job ever waits for another to finish before it starts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zanfer {

namespace detail {
struct RuntimeState {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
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

    // Blocks until no job is running.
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
