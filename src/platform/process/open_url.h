// Opening a web link in the user's default browser.
#pragma once

#include <string_view>

namespace zanfer::platform {

// Hands an http or https URL to the system's opener and returns without waiting for the browser. False when the
// URL is refused (another scheme, control characters) or no opener could be started.
bool open_url(std::string_view url);

}  // namespace zanfer::platform
