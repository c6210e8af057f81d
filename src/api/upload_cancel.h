// Stopping an upload from another thread while its body is still going out. Once the whole body has been handed
// to the HTTP client the upload runs to its answer: the service may already hold the file, and a cancel then would
// leave the user believing it does not.
#pragma once

#include <atomic>

namespace zanfer::api {

class UploadCancel {
  public:
    // Any thread. True when the upload stops (or never starts); false when its whole body was already handed over.
    bool request() { return settle(CANCELLED); }

    // Whether the upload was stopped by a request.
    bool cancelled() const { return state_.load() == CANCELLED; }
    // Whether a request would still stop the upload.
    bool open() const { return state_.load() == OPEN; }

    // The upload, before it hands over the last bytes of its body: true when it goes on, from now on beyond any
    // cancel; false when it was cancelled first.
    bool seal() { return settle(SEALED); }

  private:
    enum State : int { OPEN, CANCELLED, SEALED };

    // The first of a cancel and the seal wins; asking again for the winner's state succeeds.
    bool settle(State wanted) {
        int expected = OPEN;
        return state_.compare_exchange_strong(expected, wanted) || expected == wanted;
    }

    std::atomic<int> state_{OPEN};
};

}  // namespace zanfer::api
