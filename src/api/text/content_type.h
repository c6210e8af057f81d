// Reading parameters out of a Content-Type header value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanfer::api {

// The value of the first "charset" parameter (name matched case-insensitively,
// quotes and backslash escapes removed), or nothing when there is none.
std::optional<std::string> charset_parameter(std::string_view content_type);

}  // namespace zanfer::api
