// The few URL operations that redirects need.
#pragma once

#include <optional>
#include <string>

namespace zanfer::api {

struct UrlParts {
    std::string scheme;     // lower case
    std::string authority;  // host in lower case, ":" and the port when one is given
};

std::optional<UrlParts> parse_url(const std::string& url);

// The port the authority names, else the scheme's default (443 for https, 80 for http), else 0.
int url_port(const UrlParts& parts);

// `location` (absolute or relative) resolved against `base`; nothing when the result is no URL.
std::optional<std::string> resolve_url(const std::string& base, const std::string& location);

}  // namespace zanfer::api
