// Turning a response body into text, as the service's error answers are shown verbatim.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::api {

// The body decoded to UTF-8 with the charset named by the Content-Type value
// (UTF-8 when none is named or the name is unknown). A byte-order mark wins over
// the named charset and is dropped; undecodable bytes become U+FFFD.
std::string decode_body_text(std::string_view body, std::string_view content_type);

}  // namespace zanfer::api
