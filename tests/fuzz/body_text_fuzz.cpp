// Body text decoding from any Content-Type value and any bytes gives well-formed UTF-8. The input's first line
// is the Content-Type value, the rest the body.
#include "api/body_text.h"
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Well-formed UTF-8 after the Unicode standard's table of byte sequences: no overlong forms, no surrogates,
// nothing past U+10FFFF. Written out here so the check does not share code with what it checks.
bool is_well_formed_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b <= 0x7F) {
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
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
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view content_type = input.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    const std::string text = zanfer::decode_body_text(body, content_type);
    FUZZ_CHECK(is_well_formed_utf8(text), content_type);
    // Well-formed UTF-8 without a byte-order mark, read as UTF-8, comes through unchanged.
    if (is_well_formed_utf8(body) && !body.starts_with("\xEF\xBB\xBF")) {
        FUZZ_CHECK(zanfer::decode_body_text(body, "text/plain; charset=utf-8") == body, body);
    }
    return 0;
}
