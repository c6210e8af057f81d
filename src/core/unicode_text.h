// Small Unicode helpers shared by the settings file and the settings view, over the codec of platform/text/utf.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanfer {

// The text without Unicode White_Space characters at either end. Assumes valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// Whether the code point is in Unicode's White_Space set.
bool is_white_space(char32_t code_point);

// UTF-16 bytes (little- or big-endian, no byte-order mark) as UTF-8; nothing for an odd count of bytes or a
// surrogate without its pair.
std::optional<std::string> utf16_bytes_to_utf8(std::string_view bytes, bool big_endian);

}  // namespace zanfer
