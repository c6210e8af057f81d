// Decoders for the Unicode encodings a response body may come in, with the
// replacement rules browsers use, so a broken body still reads the same everywhere.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::api {

// U+FFFD, which stands in for every ill-formed sequence.
inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Appends the UTF-8 form of one Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

// UTF-8 to UTF-8: well-formed sequences are copied, each maximal ill-formed
// subpart becomes one U+FFFD.
std::string decode_utf8(std::string_view bytes);

// UTF-16 to UTF-8: lone surrogates and a dangling odd byte become U+FFFD.
std::string decode_utf16(std::string_view bytes, bool big_endian);

}  // namespace zanfer::api
