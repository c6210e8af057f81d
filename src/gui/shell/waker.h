// The window loop's wake-up, shared by a shell and every RepaintHandle it gives out: one queued wake-up however
// many requests come. Jobs may still ask for a repaint after the window is gone, so posting is guarded, under the
// same mutex that the shell's teardown takes, by the shell having opened the waker and not closed it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace zanfer::gui {

class Waker {
  public:
    void wake() {
        // Upload progress asks after every piece; the loop needs to hear of it once.
        if (pending_.exchange(true)) {
            return;
        }
        const std::lock_guard lock(mutex_);
        if (!post_ || !post_()) {
            pending_ = false;
        }
    }

    // The loop took the wake-up: requests from now on need a new one.
    void taken() { pending_ = false; }

    // From now on a wake-up is `post`, which puts one in the window system's queue (an SDL user event, a window
    // message) and is false when it could not.
    void open(std::function<bool()> post) {
        const std::lock_guard lock(mutex_);
        post_ = std::move(post);
    }

    void close() {
        const std::lock_guard lock(mutex_);
        post_ = nullptr;
    }

  private:
    std::atomic<bool> pending_{false};
    std::mutex mutex_;
    std::function<bool()> post_;
};

}  // namespace zanfer::gui
