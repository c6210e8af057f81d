// Body text decoding from any Content-Type value and any bytes gives well-formed UTF-8. The input's first line
// is the Content-Type value, the rest the body.
#include "api/text/body_text.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/well_formed_utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view content_type = input.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    const std::string text = zanfer::api::decode_body_text(body, content_type);
    FUZZ_CHECK(zanfer::fuzz::is_well_formed_utf8(text), content_type);
    // Well-formed UTF-8 without a byte-order mark, read as UTF-8, comes through unchanged.
    if (zanfer::fuzz::is_well_formed_utf8(body) && !body.starts_with("\xEF\xBB\xBF")) {
        FUZZ_CHECK(zanfer::api::decode_body_text(body, "text/plain; charset=utf-8") == body, body);
    }
    return 0;
}
