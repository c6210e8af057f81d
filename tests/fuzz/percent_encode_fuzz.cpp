// Percent-encoding of file names and comments (header values) and of file ids (path segments): the result
// holds only unreserved characters and "%" escapes with upper-case hex digits, and decoding it gives the input
// back. A path segment is never "." or "..".
#include "api/http/percent_encode.h"
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool is_unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int upper_hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Strict decoding: nothing when a character outside the allowed set or a malformed escape appears.
std::optional<std::string> decode(std::string_view encoded) {
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (is_unreserved(encoded[i])) {
            bytes += encoded[i];
            continue;
        }
        if (encoded[i] != '%' || encoded.size() - i < 3) {
            return std::nullopt;
        }
        const int high = upper_hex_value(encoded[i + 1]);
        const int low = upper_hex_value(encoded[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string encoded = zanfer::api::percent_encode(input);
    FUZZ_CHECK(decode(encoded) == input, encoded);
    FUZZ_CHECK(encoded.size() <= 3 * input.size(), encoded);

    const std::string segment = zanfer::api::path_segment(input);
    FUZZ_CHECK(decode(segment) == input, segment);
    FUZZ_CHECK(segment != "." && segment != "..", segment);
    return 0;
}
