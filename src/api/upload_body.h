// What an upload sends, whatever it is read from: a name for the service and a body of known length, pulled
// piece by piece while the request goes out (a file, or a folder's archive made on the way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "api/api_result.h"

namespace zanfer::api {

struct UploadBody {
    std::string name;  // sent as "X-Filename"
    std::uint64_t length = 0;
    // One piece of at most `buffer.size()` bytes: its count, or nothing when the source failed.
    std::function<std::optional<std::size_t>(std::span<char> buffer)> read;
    // Back to the first byte, for the body sent again on a new connection; false when the source cannot.
    std::function<bool()> restart;
    // Why `read` failed, in the source's own words where it has them; otherwise the transport's failure stands.
    std::function<std::optional<Failure>()> failure;
};

}  // namespace zanfer::api
