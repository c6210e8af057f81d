#include "api/http/percent_encode.h"

namespace zanfer::api {
namespace {

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view text) {
    constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char raw : text) {
        const auto c = static_cast<unsigned char>(raw);
        if (is_unreserved(c)) {
            encoded += raw;
        } else {
            encoded += '%';
            encoded += HEX[c >> 4U];
            encoded += HEX[c & 0x0FU];
        }
    }
    return encoded;
}

std::string path_segment(std::string_view id) {
    // "." and ".." are unreserved, so they would pass unchanged and name the current or parent path.
    if (id == "." || id == "..") {
        return id == "." ? "%2E" : "%2E%2E";
    }
    return percent_encode(id);
}

std::optional<std::string> file_id_segment(std::string_view id) {
    // An id's segment is never shorter than the id: a longer id is refused before it is encoded.
    if (id.empty() || id.size() > MAX_FILE_ID_SEGMENT_LENGTH) {
        return std::nullopt;
    }
    std::string segment = path_segment(id);
    if (segment.size() > MAX_FILE_ID_SEGMENT_LENGTH) {
        return std::nullopt;
    }
    return segment;
}

}  // namespace zanfer::api
