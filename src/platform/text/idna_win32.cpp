#include <windows.h>

#include <string>

#include "platform/text/idna.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {
namespace {

// Far more than a label's 63 characters: a longer result is refused by the system before it is written.
constexpr int ROOM = 256;

}  // namespace

std::optional<std::string> idna_label_to_ascii(std::string_view label) {
    if (label.empty() || label.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // Bytes that are not UTF-8 become U+FFFD, which no name may hold.
    const std::wstring input = utf8_to_utf16(label);
    std::wstring output(ROOM, L'\0');
    // No flags: unassigned code points are refused; the ASCII letters' rules are the host name's own.
    const int length = IdnToAscii(0, input.c_str(), static_cast<int>(input.size()), output.data(), ROOM);
    if (length <= 0) {
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(length));
    return utf16_to_utf8(output);
}

}  // namespace zanfer::platform
