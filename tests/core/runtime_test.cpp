/*
 * Exercises Runtime through its handle: spawn starts a job without a result, submit returns a
 * future for one. The tests call shutdown before reading counts, since it has to wait for the jobs
 * still running.
 */
#include "core/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zanfer {
namespace {

TEST(Runtime, RunsEveryJobAtOnceWithoutQueueing) {
    // Each job waits until all of them have started; with any queueing the barrier would never open.
    constexpr int JOBS = 32;
    std::mutex mutex;
    std::condition_variable all_started;
    int started = 0;
    std::atomic<int> finished = 0;

    // Declared after the mutex, condition and counters the jobs capture by reference, so it is
    // destroyed before them.
    Runtime runtime;
    const RuntimeHandle handle = runtime.handle();
    for (int i = 0; i < JOBS; ++i) {
        ASSERT_TRUE(handle.spawn([&] {
            std::unique_lock lock(mutex);
            if (++started == JOBS) {
                all_started.notify_all();
            }
            // Waiting releases the mutex, letting later jobs count themselves in. The time limit
            // turns queueing into a low count instead of a hang.
            if (all_started.wait_for(lock, std::chrono::seconds(30), [&] { return started == JOBS; })) {
                ++finished;
            }
        }));
    }
    runtime.shutdown();
    EXPECT_EQ(finished, JOBS);
    EXPECT_EQ(handle.running_jobs(), 0U);
}

TEST(Runtime, SubmitHandsBackTheResultFromAnotherThread) {
    Runtime runtime;
    const auto caller = std::this_thread::get_id();
    auto result = runtime.handle().submit([caller] { return std::this_thread::get_id() != caller; });
    EXPECT_TRUE(result.get());
}

TEST(Runtime, AnEscapingExceptionEndsOnlyItsJob) {
    Runtime runtime;
    auto failing = runtime.handle().submit([]() -> int { throw std::runtime_error("boom"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    // No future can carry this exception, and an int is not a std::exception; escaping a thread's
    // function, it would end the whole process.
    ASSERT_TRUE(runtime.handle().spawn([] { throw 1; }));
    runtime.shutdown();
    EXPECT_EQ(runtime.handle().running_jobs(), 0U);
}

}  // namespace
}  // namespace zanfer
