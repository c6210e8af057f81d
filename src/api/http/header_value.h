// What a header value may hold before anything is sent.
#pragma once

#include <string_view>

namespace zanfer::api {

// Tab and bytes 0x20-0xFF other than 0x7F. Anything else (a line break in a pasted password, say) would let a
// value spill into the request head, so such a request is refused before it is built.
bool is_valid_header_value(std::string_view value);

}  // namespace zanfer::api
