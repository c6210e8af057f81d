// Percent-encoding of header values that carry free text (file name, comment) and of file ids in paths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer::api {

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view text);

// A file id as one URL path segment: whatever the server sends, it cannot step into another path. Ordinary ids
// (letters, digits, "-", "_") are unchanged.
std::string path_segment(std::string_view id);

// The longest file id taken, as its path segment: with "https://", any host name and port and "/f/" before it, a
// file's address stays a link that the program hands on (platform::MAX_WEB_URL_LENGTH).
inline constexpr std::size_t MAX_FILE_ID_SEGMENT_LENGTH = 1024;

// The path segment of a file id from the service's list, or nothing for an id that names no file there: an empty
// one ("/f/" itself) or one whose segment is longer than MAX_FILE_ID_SEGMENT_LENGTH.
std::optional<std::string> file_id_segment(std::string_view id);

}  // namespace zanfer::api
