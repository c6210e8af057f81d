// Well-formed UTF-8 after the Unicode standard's table of byte sequences: no overlong forms, no surrogates,
// nothing past U+10FFFF. Written out here so the targets' checks do not share code with what they check.
#pragma once

#include <cstddef>
#include <string_view>

namespace zanfer::fuzz {

// The length (1 to 4) of the well-formed character that starts `text`, or 0 when none does.
inline std::size_t well_formed_length(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto b = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b <= 0x7F) {
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

inline bool is_well_formed_utf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = well_formed_length(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace zanfer::fuzz
