/*
 * Splits the text of an HTTP request head into method, target, version and headers, and answers
 * lookups on the result. parse_request_head sets those fields, then derives chunked and
 * expect_header from the stored headers; the body fields and the connection number stay as they
 * were. Names and values keep their spelling, since case is ignored only while comparing.
 */
#include "test_service/recorded_request.h"

#include <algorithm>
#include <cctype>

namespace zanfer::test_support {
namespace {

// std::tolower is undefined for negative values other than EOF, and a char above 0x7F may be
// negative, hence the cast first.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool contains_ignoring_case(std::string_view haystack, std::string_view needle) {
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return lower(a) == lower(b); });
    return it != haystack.end();
}

// Splits off the next line; tolerates bare LF line ends.
std::string_view next_line(std::string_view& rest) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Without a further LF the line is all that was left and rest becomes empty, which ends the
    // loop in parse_request_head.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Without a '?', find gives npos and substr returns the whole target.
std::string RecordedRequest::path() const { return target.substr(0, target.find('?')); }

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& h : headers) {
        if (equals_ignoring_case(h.name, name)) return h.value;
    }
    return std::nullopt;
}

std::size_t RecordedRequest::header_count(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                  [&](const auto& h) { return equals_ignoring_case(h.name, name); }));
}

std::vector<std::string> RecordedRequest::header_names() const {
    std::vector<std::string> names;
    names.reserve(headers.size());
    for (const auto& h : headers) names.push_back(h.name);
    return names;
}

bool parse_request_head(std::string_view head, RecordedRequest& out) {
    std::string_view rest = head;
    std::string_view request_line = next_line(rest);
    auto first_space = request_line.find(' ');
    auto last_space = request_line.rfind(' ');
    // Fewer than two spaces cannot separate three parts. Cutting at the first and the last one
    // leaves inner spaces to the target: "GET /a b HTTP/1.1" gives "/a b".
    if (first_space == std::string_view::npos || last_space == first_space) return false;
    out.method = std::string(request_line.substr(0, first_space));
    out.target = std::string(request_line.substr(first_space + 1, last_space - first_space - 1));
    out.version = std::string(request_line.substr(last_space + 1));
    out.headers.clear();
    while (!rest.empty()) {
        std::string_view line = next_line(rest);
        // The blank line ends the head; text after it is not looked at.
        if (line.empty()) break;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        // Only the first colon separates, so "Host: a:8443" keeps the value "a:8443".
        out.headers.push_back({std::string(line.substr(0, colon)), std::string(trim_ows(line.substr(colon + 1)))});
    }
    out.chunked = false;
    out.expect_header = false;
    for (const auto& h : out.headers) {
        // A substring is enough, so "gzip, Chunked" counts too.
        if (equals_ignoring_case(h.name, "Transfer-Encoding") && contains_ignoring_case(h.value, "chunked")) {
            out.chunked = true;
        }
        if (equals_ignoring_case(h.name, "Expect")) out.expect_header = true;
    }
    return true;
}

}  // namespace zanfer::test_support
