/*
 * Trims and converts text by whole code points, never by single bytes. Trimming measures one
 * character at either end of the view, drops it if it is white space and repeats, copying nothing.
 * The UTF-16 conversion joins byte pairs into code units and feeds them to the platform decoder,
 * which fills the output string.
 */
#include "core/unicode_text.h"

#include "platform/text/utf.h"

#include <cstdint>

namespace zanfer {
namespace {

// Length in bytes of the code point that ends the text; UTF-8 continuation bytes are 10xxxxxx.
std::size_t last_code_point_length(std::string_view text) {
    // Needs a non-empty text. For C3 A9 the last byte is a continuation, so length grows to 2 and
    // stops at C3.
    std::size_t length = 1;
    while (length < text.size() && length < 4 &&
           (static_cast<std::uint8_t>(text[text.size() - length]) & 0xC0U) == 0x80U) {
        ++length;
    }
    return length;
}

// The white space character that starts the text, its length in bytes; 0 for anything else.
std::size_t white_space_length(std::string_view text) {
    const platform::CodePoint c = platform::first_code_point(text);
    return c.well_formed && is_white_space(c.value) ? c.length : 0;
}

}  // namespace

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::string> utf16_bytes_to_utf8(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size());
    platform::Utf16Decoder decoder(out);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        // The bytes 41 00 in little-endian order and 00 41 in big-endian order both give 0x0041.
        decoder.put(static_cast<char16_t>(big_endian ? (first << 8U) | second : (second << 8U) | first));
    }
    decoder.finish();
    if (decoder.replaced()) {
        return std::nullopt;
    }
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = white_space_length(text);
        if (length == 0) {
            break;
        }
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const std::size_t length = last_code_point_length(text);
        // The last character must be white space over its full length: U+3000 is E3 80 80, so both
        // sides are 3. Anything else gives 0, which never equals length.
        if (white_space_length(text.substr(text.size() - length)) != length) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

}  // namespace zanfer
