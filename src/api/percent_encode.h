// Percent-encoding of header values that carry free text (file name, comment) and of file ids in paths.
#pragma once

#include <string>
#include <string_view>

namespace zanfer {

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view text);

// A file id as one URL path segment: whatever the server sends, it cannot step into another path. Ordinary ids
// (letters, digits, "-", "_") are unchanged.
std::string path_segment(std::string_view id);

}  // namespace zanfer
