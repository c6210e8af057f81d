/*
 * Accepts a link by its first characters and by the absence of control characters; the rest of the
 * URL is not parsed.
 */
#include "platform/web_url.h"

#include <algorithm>
#include <cstddef>

namespace zanfer::platform {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // The size is checked first, because std::equal reads as many characters of text as prefix
    // has.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

}  // namespace

bool is_web_url(std::string_view url) {
    std::size_t scheme = 0;
    if (starts_with_ignoring_case(url, "https://")) {
        scheme = 8;
    } else if (starts_with_ignoring_case(url, "http://")) {
        scheme = 7;
    } else {
        return false;
    }
    const bool has_control = std::any_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // characters without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return url.size() > scheme && !has_control;
}

}  // namespace zanfer::platform
