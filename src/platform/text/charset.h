// Conversion of legacy (non-Unicode) character sets to UTF-8 by the system's tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanfer::platform {

// The bytes converted to UTF-8 from the encoding of the given WHATWG name
// ("Shift_JIS", "EUC-JP", "windows-1252", ...), with U+FFFD for each undecodable
// sequence. Nothing when the system has no converter for that encoding.
std::optional<std::string> convert_to_utf8(std::string_view bytes, std::string_view encoding_name);

}  // namespace zanfer::platform
