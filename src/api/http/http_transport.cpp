/*
 * Looks a header up by scanning the list in order, folding both names to lower case byte by byte.
 */
#include "api/http/http_transport.h"

#include <algorithm>
#include <cctype>

namespace zanfer::api {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    const auto same = [&](const HttpHeader& header) {
        return std::ranges::equal(header.first, name, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    // An empty value is still returned; only a missing header gives nullopt.
    if (const auto found = std::ranges::find_if(headers, same); found != headers.end()) {
        return found->second;
    }
    return std::nullopt;
}

}  // namespace zanfer::api
