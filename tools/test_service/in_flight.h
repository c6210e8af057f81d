// How many requests of one kind the service is serving at once, and the most it ever served at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace zanfer::test_support {

class InFlight {
  public:
    // Counts one request from its construction (the head has arrived) to its end (the handler is done, the
    // answer about to go out).
    class Scope {
      public:
        explicit Scope(InFlight* gauge) : gauge_(gauge) {
            if (gauge_ != nullptr) gauge_->enter();
        }
        ~Scope() {
            if (gauge_ != nullptr) gauge_->leave();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope(Scope&&) = delete;
        Scope& operator=(Scope&&) = delete;

      private:
        InFlight* gauge_;
    };

    std::size_t peak() const {
        std::lock_guard lock(mutex_);
        return peak_;
    }

  private:
    void enter() {
        std::lock_guard lock(mutex_);
        peak_ = std::max(peak_, ++now_);
    }
    void leave() {
        std::lock_guard lock(mutex_);
        --now_;
    }

    mutable std::mutex mutex_;
    std::size_t now_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace zanfer::test_support
