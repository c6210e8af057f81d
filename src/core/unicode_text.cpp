/*
 * Decodes, checks, trims and converts Unicode text. One strict decoder serves the code point
 * conversion, the validity check and the trimming: each runs it on a view, then drops as many
 * bytes as it reports. The conversions give up the whole text at the first malformed sequence,
 * whereas trimming merely stops there. UTF-16 takes a separate way in, its surrogate pairs joined
 * before they are written out as UTF-8.
 */
#include "core/unicode_text.h"

#include <cstdint>
#include <optional>

namespace zanfer {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// Decodes one code point at the start of `text`, or nothing when the bytes there are not well-formed UTF-8.
std::optional<Decoded> decode_one(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // `text` must not be empty: the callers make sure of that before each call.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the length, and `minimum` is the smallest code point that
    // needs it: C0 80 would decode to 0, below 0x80, and is refused as overlong.
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2, code_point = lead & 0x1FU, minimum = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3, code_point = lead & 0x0FU, minimum = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4, code_point = lead & 0x07U, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E3 80 80 starts at 3, becomes 0xC0, then 0x3000.
        code_point = (code_point << 6U) | (byte(i) & 0x3FU);
    }
    if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{code_point, length};
}

// Checks nothing: `c` must be at most 0x10FFFF and no surrogate, as the UTF-16 conversion ensures.
// U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
    const auto byte = [&](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0U | (c >> 6U));
        byte(0x80U | (c & 0x3FU));
    } else if (c < 0x10000) {
        byte(0xE0U | (c >> 12U));
        byte(0x80U | ((c >> 6U) & 0x3FU));
        byte(0x80U | (c & 0x3FU));
    } else {
        byte(0xF0U | (c >> 18U));
        byte(0x80U | ((c >> 12U) & 0x3FU));
        byte(0x80U | ((c >> 6U) & 0x3FU));
        byte(0x80U | (c & 0x3FU));
    }
}

// Length in bytes of the code point that ends at `end`; UTF-8 continuation bytes are 10xxxxxx.
std::size_t last_code_point_length(std::string_view text) {
    // Only a guess from the bit patterns, capped at four bytes; the caller has to decode the bytes
    // to confirm it.
    std::size_t length = 1;
    while (length < text.size() && length < 4 &&
           (static_cast<std::uint8_t>(text[text.size() - length]) & 0xC0U) == 0x80U) {
        ++length;
    }
    return length;
}

}  // namespace

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::u32string> utf8_code_points(std::string_view text) {
    std::u32string code_points;
    while (!text.empty()) {
        const auto decoded = decode_one(text);
        if (!decoded) {
            return std::nullopt;
        }
        code_points.push_back(decoded->code_point);
        text.remove_prefix(decoded->length);
    }
    return code_points;
}

std::optional<std::string> utf16_bytes_to_utf8(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        return static_cast<char32_t>(big_endian ? (first << 8U) | second : (second << 8U) | first);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A low surrogate here has no high one before it, since a pair's second unit is skipped
        // below.
        if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size()) {
                return std::nullopt;
            }
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10U) + (low - 0xDC00);
            i += 2;
        }
        append_utf8(out, c);
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        const auto decoded = decode_one(text);
        if (!decoded) {
            return false;
        }
        text.remove_prefix(decoded->length);
    }
    return true;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const auto decoded = decode_one(text);
        if (!decoded || !is_white_space(decoded->code_point)) {
            break;
        }
        text.remove_prefix(decoded->length);
    }
    while (!text.empty()) {
        const std::size_t length = last_code_point_length(text);
        const auto decoded = decode_one(text.substr(text.size() - length));
        // The lengths differ when stray continuation bytes follow a character: for 20 80 the guess
        // is 2 but the decoder takes only the space, so trimming stops and the stray byte stays.
        if (!decoded || decoded->length != length || !is_white_space(decoded->code_point)) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

}  // namespace zanfer
