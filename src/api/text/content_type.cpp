/*
 * Walks a Content-Type value parameter by parameter until one is named charset. A single position
 * moves through the text, and read_quoted advances it past quoted values so that their contents
 * are not taken for separators.
 */
#include "api/text/content_type.h"

namespace zanfer::api {
namespace {

bool is_http_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_http_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_http_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Reads a quoted string starting just after its opening quote; `pos` ends past
// the closing quote. An unterminated string runs to the end of the header.
std::string read_quoted(std::string_view text, std::size_t& pos) {
    std::string value;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"') {
            break;
        }
        // A backslash makes the next character literal, so \" does not close the string. A
        // backslash that ends the header is kept as it is.
        if (c == '\\' && pos < text.size()) {
            value += text[pos++];
        } else {
            value += c;
        }
    }
    return value;
}

}  // namespace

std::optional<std::string> charset_parameter(std::string_view content_type) {
    std::size_t pos = content_type.find(';');
    // At the top of each round `pos` is on a ';', which also skips the media type before the first
    // one.
    while (pos != std::string_view::npos && pos < content_type.size()) {
        ++pos;  // past the ';'
        const std::size_t name_end = content_type.find_first_of(";=", pos);
        // When no separator follows, name_end is npos and the oversized count makes substr run to
        // the end of the text.
        const std::string_view name = trim(content_type.substr(pos, name_end - pos));
        if (name_end == std::string_view::npos) {
            return std::nullopt;
        }
        pos = name_end;
        if (content_type[pos] == ';') {
            continue;  // a parameter without a value
        }
        ++pos;  // past the '='
        while (pos < content_type.size() && is_http_space(content_type[pos])) {
            ++pos;
        }
        std::string value;
        if (pos < content_type.size() && content_type[pos] == '"') {
            ++pos;
            value = read_quoted(content_type, pos);
            // Text between the closing quote and the next ';' is ignored.
            pos = content_type.find(';', pos);
        } else {
            const std::size_t value_end = content_type.find(';', pos);
            value = std::string(trim(content_type.substr(pos, value_end - pos)));
            pos = value_end;
        }
        // The name is compared only after the value is consumed, so in a="x;charset=y" the inner
        // text is never read as a parameter. An empty charset value is still returned.
        if (equals_ignoring_case(name, "charset")) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace zanfer::api
