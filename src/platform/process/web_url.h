// Which links the program hands to the system's opener, and takes from the service as a download URL.
#pragma once

#include <cstddef>
#include <string_view>

namespace zanfer::platform {

// The longest link taken, in bytes: what browsers and services take in an address bar or a link, and far more
// than a download URL needs. A longer one is no download URL, and would cost every frame that draws it.
inline constexpr std::size_t MAX_WEB_URL_LENGTH = 2048;

// True for an http or https URL (scheme in any case) with a host after the scheme, at most MAX_WEB_URL_LENGTH
// bytes of well-formed UTF-8, and nothing in it that is not drawn as a visible character: no control character
// (a line feed pasted into a shell runs what follows, an ESC talks to the terminal), no blank (which splits a
// pasted link into words) and no invisible formatting character (a bidirectional override makes a link read as
// another). Percent-escapes and non-ASCII letters, as an internationalised host has them, are taken as they are.
// A file:// or custom-scheme URL from a server's answer must not start local programs.
bool is_web_url(std::string_view url);

}  // namespace zanfer::platform
