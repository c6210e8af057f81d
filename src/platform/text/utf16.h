// UTF-8 <-> UTF-16 at the boundary to the Windows API: the program's text is UTF-8, the system's is UTF-16 in
// wide strings. Both go through the codec of utf.h.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::platform {

// Each maximal subpart of bytes that are not UTF-8 becomes U+FFFD.
std::wstring utf8_to_utf16(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::wstring_view text);

}  // namespace zanfer::platform
