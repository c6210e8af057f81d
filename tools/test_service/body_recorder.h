// Accumulates a request body as it streams past: byte count, SHA-256 and the first mebibyte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "test_service/recorded_request.h"

namespace zanfer::test_support {

class BodyRecorder {
  public:
    BodyRecorder();
    ~BodyRecorder();
    BodyRecorder(const BodyRecorder&) = delete;
    BodyRecorder& operator=(const BodyRecorder&) = delete;

    void reset();
    void add(std::string_view bytes);
    // Writes size, digest and (small) body into the record.
    void finish_into(RecordedRequest& record);

  private:
    struct Digest;
    std::unique_ptr<Digest> digest_;
    std::uint64_t size_ = 0;
    std::string kept_;
    bool keeping_ = true;
};

}  // namespace zanfer::test_support
