/*
 * Parses and resolves URLs through libcurl's URL API. Each call works on a handle of its own, so
 * nothing is shared between calls. A URL is loaded into the handle, where libcurl checks it, and
 * the wanted parts are then read back as copies; a failure at any required step gives an empty
 * result.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "api/url.h"

namespace zanfer {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> get_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    // A part the URL lacks is reported as an error, which is how parse_url() learns that no port
    // was written.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string copy(text);
    curl_free(text);
    return copy;
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

}  // namespace

std::optional<UrlParts> parse_url(const std::string& url) {
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = get_part(handle.get(), CURLUPART_SCHEME);
    auto host = get_part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host) {
        return std::nullopt;
    }
    UrlParts parts{lower(*scheme), lower(*host)};
    if (auto port = get_part(handle.get(), CURLUPART_PORT)) {
        parts.authority += ":" + *port;
    }
    return parts;
}

std::optional<std::string> resolve_url(const std::string& base, const std::string& location) {
    UrlHandle handle(curl_url());
    // The order matters: libcurl resolves the second URL against the one the handle already holds.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    return get_part(handle.get(), CURLUPART_URL);
}

}  // namespace zanfer
