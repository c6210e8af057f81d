/*
 * Reads and writes UTF-8 one code point at a time and joins UTF-16 surrogate pairs. The checking,
 * repairing and listing functions all walk their text with the same reader, which reports at least
 * one byte consumed even for broken input, so they move forward and agree on where a sequence
 * ends. The UTF-16 decoder holds a lead surrogate between calls, so its finish must follow the
 * last unit.
 */
#include "platform/text/utf.h"

#include <cstdint>

namespace zanfer::platform {

CodePoint first_code_point(std::string_view text) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn into huge unsigned
    // values and miss every range below.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80U) {
        return {lead, 1, true};
    }
    // The lead byte decides how many bytes follow and, for the second of them, a narrower range that keeps out
    // overlong forms (after E0 and F0), surrogates (after ED) and values past U+10FFFF (after F4).
    std::size_t following = 0;
    char32_t value = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        following = 1;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        following = 2;
        value = lead & 0x0FU;
        lower = lead == 0xE0U ? 0xA0U : 0x80U;
        upper = lead == 0xEDU ? 0x9FU : 0xBFU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        following = 3;
        value = lead & 0x07U;
        lower = lead == 0xF0U ? 0x90U : 0x80U;
        upper = lead == 0xF4U ? 0x8FU : 0xBFU;
    } else {
        // 0x80 to 0xC1 and 0xF5 to 0xFF start no well-formed sequence, so one byte is given up.
        return {REPLACEMENT_CHARACTER, 1, false};
    }
    for (std::size_t i = 1; i <= following; ++i) {
        // The broken sequence ends before a byte that does not continue it; that byte starts afresh.
        if (i == text.size() || byte(i) < lower || byte(i) > upper) {
            // For E3 81 41 this happens at i = 2: two bytes become one U+FFFD, and 41 is read next
            // as "A".
            return {REPLACEMENT_CHARACTER, i, false};
        }
        // E3 81 82 goes from 0x3 to 0xC1 to 0x3042, six bits per byte.
        value = (value << 6U) | (byte(i) & 0x3FU);
        // The narrowed range applies to the second byte only.
        lower = 0x80;
        upper = 0xBF;
    }
    return {value, following + 1, true};
}

void append_utf8(std::string& out, char32_t code_point) {
    const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    auto c = static_cast<std::uint32_t>(code_point);
    if (is_surrogate(c) || c > 0x10FFFFU) {
        c = REPLACEMENT_CHARACTER;
    }
    if (c < 0x80U) {
        put(c);
    } else if (c < 0x800U) {
        put(0xC0U | (c >> 6U));
        put(0x80U | (c & 0x3FU));
    } else if (c < 0x10000U) {
        // U+20AC comes out as E2 82 AC.
        put(0xE0U | (c >> 12U));
        put(0x80U | ((c >> 6U) & 0x3FU));
        put(0x80U | (c & 0x3FU));
    } else {
        put(0xF0U | (c >> 18U));
        put(0x80U | ((c >> 12U) & 0x3FU));
        put(0x80U | ((c >> 6U) & 0x3FU));
        put(0x80U | (c & 0x3FU));
    }
}

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        const CodePoint c = first_code_point(text);
        if (!c.well_formed) {
            return false;
        }
        text.remove_prefix(c.length);
    }
    return true;
}

std::string decode_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Well-formed runs are copied whole.
    std::size_t run_start = 0;
    // Bytes from run_start up to here are well formed and not yet copied. In "a", FF, "b", the FF
    // at 1 flushes "a", adds U+FFFD and moves run_start to 2; the final append brings "b".
    std::size_t at = 0;
    while (at < bytes.size()) {
        const CodePoint c = first_code_point(bytes.substr(at));
        if (!c.well_formed) {
            out.append(bytes.substr(run_start, at - run_start));
            out.append(REPLACEMENT_UTF8);
            run_start = at + c.length;
        }
        at += c.length;
    }
    out.append(bytes.substr(run_start));
    return out;
}

std::optional<std::u32string> utf8_code_points(std::string_view text) {
    std::u32string code_points;
    // Each code point takes at least one byte, so the byte count is room enough.
    code_points.reserve(text.size());
    while (!text.empty()) {
        const CodePoint c = first_code_point(text);
        if (!c.well_formed) {
            return std::nullopt;
        }
        code_points.push_back(c.value);
        text.remove_prefix(c.length);
    }
    return code_points;
}

void Utf16Decoder::put(char16_t unit) {
    if (lead_ != 0) {
        const char32_t lead = lead_;
        // Cleared before the test, so a unit that does not complete the pair goes on below as if
        // nothing had been waiting.
        lead_ = 0;
        if (is_trail_surrogate(unit)) {
            // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            append_utf8(*out_, 0x10000 + ((lead - 0xD800) << 10U) + (unit - 0xDC00U));
            return;
        }
        out_->append(REPLACEMENT_UTF8);
        replaced_ = true;
    }
    if (is_lead_surrogate(unit)) {
        lead_ = unit;
    } else if (is_trail_surrogate(unit)) {
        out_->append(REPLACEMENT_UTF8);
        replaced_ = true;
    } else {
        append_utf8(*out_, unit);
    }
}

bool Utf16Decoder::finish() {
    if (lead_ == 0) {
        return false;
    }
    // Clearing it makes a second call return false.
    lead_ = 0;
    out_->append(REPLACEMENT_UTF8);
    replaced_ = true;
    return true;
}

}  // namespace zanfer::platform
