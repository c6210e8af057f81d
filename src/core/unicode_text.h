// Small UTF-8 helpers shared by the settings file and the settings view.
#pragma once

#include <string>
#include <string_view>

namespace zanfer {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text without Unicode White_Space characters at either end. Assumes valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace zanfer
