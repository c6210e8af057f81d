// The console's lines from outside text (a file name, the service's message): whatever the text holds, the line
// written holds no character a terminal takes as a control (the C0 controls, DEL, the C1 controls as characters or
// as stray bytes, the bidirectional embeddings, overrides and isolates) but the line end it is given, and text
// without one comes through unchanged.
#include "console/console_text.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/well_formed_utf8.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Read as a terminal reads it: a character where one is well-formed, else the byte alone.
bool has_control(std::string_view text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        const std::size_t length = zanfer::fuzz::well_formed_length(text);
        if (byte < 0x20 || byte == 0x7F || (length == 0 && byte >= 0x80 && byte <= 0x9F)) {
            return true;
        }
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
            return true;
        }
        // The bidirectional embeddings, overrides and isolates, with which a name reorders how it reads.
        if (length == 3 && byte == 0xE2) {
            const auto second = static_cast<unsigned char>(text[1]);
            const auto third = static_cast<unsigned char>(text[2]);
            if ((second == 0x80 && third >= 0xAA && third <= 0xAE) ||
                (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
                return true;
            }
        }
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return false;
}

// A line that ends in its one line end and has no other control.
bool is_one_line(std::string_view line) {
    return line.ends_with('\n') && !has_control(line.substr(0, line.size() - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanfer::console;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string visible = visible_text(text);
    FUZZ_CHECK(!has_control(visible), visible);
    FUZZ_CHECK(has_control(text) || visible == text, visible);
    // "\x1B" for one byte, "\u009B" for two, "\u202E" for three.
    FUZZ_CHECK(visible.size() <= 4 * text.size(), visible);

    FUZZ_CHECK(is_one_line(file_line(1, 2, text, size)), visible);
    FUZZ_CHECK(is_one_line(result_line(true, text)), visible);
    FUZZ_CHECK(is_one_line(result_line(false, text)), visible);

    // The outcome's line, then one for the failed file.
    const std::string notification = notification_text(0, 1, 1, {{std::string(text), std::string(text)}}, {}, false);
    const auto line_end = notification.find('\n');
    FUZZ_CHECK(line_end != std::string::npos && !has_control(notification.substr(0, line_end)) &&
                   !has_control(notification.substr(line_end + 1)),
               notification);
    return 0;
}
