// URL parsing and resolution on Windows. Placeholder: no URL is understood yet, so redirects are refused.
#include "api/url.h"

namespace zanfer {

std::optional<UrlParts> parse_url(const std::string& /*url*/) { return std::nullopt; }

std::optional<std::string> resolve_url(const std::string& /*base*/, const std::string& /*location*/) {
    return std::nullopt;
}

}  // namespace zanfer
