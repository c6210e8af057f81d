// Which links the program hands to the system's opener.
#pragma once

#include <string_view>

namespace zanfer::platform {

// True for an http or https URL (scheme in any case) with something after the scheme and no control characters.
// A file:// or custom-scheme URL from a server's answer must not start local programs.
bool is_web_url(std::string_view url);

}  // namespace zanfer::platform
