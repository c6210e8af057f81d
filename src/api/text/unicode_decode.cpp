/*
 * Turns UTF-8 or UTF-16 bytes into well-formed UTF-8, putting U+FFFD where the input is broken.
 * Both decoders make one pass and keep the unfinished character in local variables, so no state
 * outlives a call and input cut off mid-character still yields a replacement at the end.
 * append_utf8 is the shared encoder; it does not check for surrogates, so callers must pass it
 * scalar values only.
 */
#include "api/text/unicode_decode.h"

#include <cstdint>
#include <optional>

namespace zanfer::api {

void append_utf8(std::string& out, char32_t code_point) {
    const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    const auto cp = static_cast<std::uint32_t>(code_point);
    if (cp < 0x80U) {
        put(cp);
    } else if (cp < 0x800U) {
        put(0xC0U | (cp >> 6U));
        put(0x80U | (cp & 0x3FU));
    } else if (cp < 0x10000U) {
        // U+20AC, for example, splits into 2, 0x02 and 0x2C, which gives E2 82 AC.
        put(0xE0U | (cp >> 12U));
        put(0x80U | ((cp >> 6U) & 0x3FU));
        put(0x80U | (cp & 0x3FU));
    } else {
        put(0xF0U | (cp >> 18U));
        put(0x80U | ((cp >> 12U) & 0x3FU));
        put(0x80U | ((cp >> 6U) & 0x3FU));
        put(0x80U | (cp & 0x3FU));
    }
}

std::string decode_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0;  // first byte of the sequence being read
    std::size_t needed = 0;
    std::size_t seen = 0;
    // The range the next continuation byte must fall in; some lead bytes narrow it, and only for
    // the byte right after them.
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            start = i;
            if (b <= 0x7F) {
                out += static_cast<char>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                // Excludes overlong forms (E0 80..9F) and surrogates (ED A0..BF).
                lower = b == 0xE0 ? 0xA0U : 0x80U;
                upper = b == 0xED ? 0x9FU : 0xBFU;
                needed = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                // Excludes overlong forms (F0 80..8F) and code points past U+10FFFF.
                lower = b == 0xF0 ? 0x90U : 0x80U;
                upper = b == 0xF4 ? 0x8FU : 0xBFU;
                needed = 3;
            } else {
                // Bytes 80..C1 and F5..FF cannot start a character, so each one met here is
                // replaced on its own.
                append_utf8(out, REPLACEMENT);
            }
            continue;
        }
        if (b < lower || b > upper) {
            // The broken sequence ends before this byte, which starts afresh.
            append_utf8(out, REPLACEMENT);
            needed = 0;
            seen = 0;
            lower = 0x80;
            upper = 0xBF;
            // Cancels the loop's increment so this byte is read again as a lead: E2 82 41 gives
            // U+FFFD and then "A". At least one lead byte came before, so i is not 0 here.
            --i;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        if (++seen == needed) {
            out.append(bytes.substr(start, needed + 1));
            needed = 0;
            seen = 0;
        }
    }
    if (needed != 0) {
        append_utf8(out, REPLACEMENT);
    }
    return out;
}

std::string decode_utf16(std::string_view bytes, bool big_endian) {
    std::string out;
    // A two-byte unit grows to at most three bytes of UTF-8, and a surrogate pair stays at four.
    out.reserve(bytes.size() + bytes.size() / 2);
    std::optional<char32_t> lead_surrogate;
    std::size_t i = 0;
    // Written as i + 1 because size() - 1 would wrap around on empty input. With an odd length, i
    // stops on the last byte, which the check after the loop relies on.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const auto unit = static_cast<char32_t>(big_endian ? (first << 8U) | second : (second << 8U) | first);
        if (lead_surrogate) {
            const char32_t lead = *lead_surrogate;
            lead_surrogate.reset();
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                append_utf8(out, 0x10000 + ((lead - 0xD800) << 10U) + (unit - 0xDC00));
                continue;
            }
            // An unpaired lead surrogate; the unit after it stands on its own.
            append_utf8(out, REPLACEMENT);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            lead_surrogate = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            append_utf8(out, REPLACEMENT);
        } else {
            append_utf8(out, unit);
        }
    }
    // A dangling byte and a dangling lead surrogate together make one replacement.
    if (lead_surrogate || i < bytes.size()) {
        append_utf8(out, REPLACEMENT);
    }
    return out;
}

}  // namespace zanfer::api
