// The text shown for an HTTP status code: the code and its registered reason phrase.
#pragma once

#include <string>

namespace zanfer::api {

// "404 Not Found", "413 Payload Too Large"; a code without a registered phrase
// gives the code and "<unknown status code>", e.g. "599 <unknown status code>".
std::string describe_status(long status);

}  // namespace zanfer::api
