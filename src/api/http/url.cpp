// A small absolute-URL reader and RFC 3986 reference resolver, enough for the service's own URLs and redirects.
// Written here because the two transports must agree on both and share no URL library: libcurl's URL API is not
// on Windows, and WinHTTP only cracks absolute URLs, it resolves no references.
#include "api/http/url.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace zanfer::api {
namespace {

// The pieces are views into the string given to split, so that string must outlive them.
struct SplitUrl {
    std::string_view scheme;
    std::string_view authority;  // as written, userinfo included
    std::string_view path;
    std::string_view query;  // with its "?", or empty
};

bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// Spaces and control characters cannot appear anywhere in a URL that is sent.
bool has_forbidden_bytes(std::string_view text) {
    return std::ranges::any_of(text, [](char raw) {
        const auto c = static_cast<unsigned char>(raw);
        return c <= 0x20 || c == 0x7F;
    });
}

bool valid_scheme(std::string_view scheme) {
    return !scheme.empty() && is_alpha(scheme.front()) && std::ranges::all_of(scheme, [](char c) {
        return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
    });
}

// A registered name (letters, digits, "-", ".", "_", "~", or bytes of a non-ASCII name) or a bracketed IPv6 address.
bool valid_host(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return std::ranges::all_of(host.substr(1, host.size() - 2), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
        });
    }
    return !host.empty() && std::ranges::all_of(host, [](char c) {
        return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
               static_cast<unsigned char>(c) >= 0x80;
    });
}

std::optional<SplitUrl> split(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || !valid_scheme(url.substr(0, colon)) || url.substr(colon + 1, 2) != "//") {
        return std::nullopt;
    }
    SplitUrl parts;
    parts.scheme = url.substr(0, colon);
    std::string_view rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find('#'));
    const auto path_start = rest.find_first_of("/?");
    parts.authority = rest.substr(0, path_start);
    rest.remove_prefix(std::min(rest.size(), parts.authority.size()));
    const auto query_start = rest.find('?');
    parts.path = rest.substr(0, query_start);
    if (query_start != std::string_view::npos) {
        parts.query = rest.substr(query_start);
    }
    return parts;
}

// Lower-case host and, when one is written, ":" and the port; nothing when the authority is malformed.
std::optional<std::string> normal_authority(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon inside brackets belongs to the IPv6 address: "[::1]" has no port, "[::1]:8443" has
    // 8443.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // At most five digits reach std::stoi, so it cannot overflow or throw; "99999" converts
        // and is then refused by the range.
        if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, is_digit) ||
            std::stoi(std::string(port)) > 65535) {
            return std::nullopt;
        }
    }
    if (!valid_host(host)) {
        return std::nullopt;
    }
    std::string out = lower(host);
    if (!port.empty()) {
        out.append(":").append(port);
    }
    return out;
}

// RFC 3986 section 5.2.4.
std::string remove_dot_segments(std::string_view input) {
    // Each turn shortens the input, and finished segments collect here. For "/a/b/../c", "/a" and
    // "/b" go out, then "/../c" becomes "/c" and takes "/b" back, giving "/a/c".
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // A final "/.." leaves "/", so the result still ends in a slash: "/a/b/.." gives
            // "/a/".
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto last = output.rfind('/');
            // With nothing left to drop the output stays empty, so extra ".." segments stop at the
            // root: "/../../x" gives "/x".
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts at 1 so that a segment keeps its leading slash and at least one
            // character is consumed.
            const auto next = input.find('/', 1);
            output.append(input.substr(0, next));
            input.remove_prefix(std::min(input.size(), next));
        }
    }
    return output;
}

std::string join(std::string_view scheme, std::string_view authority, std::string_view path, std::string_view query) {
    std::string out(scheme);
    out.append("://").append(authority).append(path.empty() ? "/" : remove_dot_segments(path)).append(query);
    return out;
}

}  // namespace

// Checks the whole text, fragment included, for forbidden bytes, but path and query for nothing
// more. A written default port is kept, so "h:443" and "h" stay different authorities under https.
std::optional<UrlParts> parse_url(const std::string& url) {
    const auto parts = has_forbidden_bytes(url) ? std::nullopt : split(url);
    if (!parts) {
        return std::nullopt;
    }
    auto authority = normal_authority(parts->authority);
    if (!authority) {
        return std::nullopt;
    }
    return UrlParts{lower(parts->scheme), std::move(*authority)};
}

int url_port(const UrlParts& parts) {
    const std::string_view authority = parts.authority;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        // normal_authority has already limited the port to digits up to 65535, so std::stoi cannot
        // throw for parts that come from parse_url.
        return std::stoi(std::string(authority.substr(colon + 1)));
    }
    if (parts.scheme == "https") {
        return 443;
    }
    return parts.scheme == "http" ? 80 : 0;
}

namespace {

// Spaces and non-ASCII bytes of a relative reference percent-encoded, as libcurl and browsers follow them.
std::string encode_loose_bytes(std::string_view reference) {
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string out;
    for (const char raw : reference) {
        const auto c = static_cast<unsigned char>(raw);
        // Control characters pass through unchanged, so has_forbidden_bytes still refuses them in
        // resolve_url. An existing "%20" is not encoded again, and "a b" becomes "a%20b".
        if (c == ' ' || c >= 0x80) {
            out.append({'%', HEX[c >> 4], HEX[c & 0xF]});
        } else {
            out.push_back(raw);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> resolve_url(const std::string& base, const std::string& location_as_sent) {
    const auto from = split(base);
    // Only a location that is not already absolute is encoded; an absolute one with a space stays
    // as sent and is refused below.
    const std::string location = split(location_as_sent) ? location_as_sent : encode_loose_bytes(location_as_sent);
    if (!from || !parse_url(base) || has_forbidden_bytes(location)) {
        return std::nullopt;
    }
    std::string target;
    if (const auto absolute = split(location)) {
        target = join(absolute->scheme, absolute->authority, absolute->path, absolute->query);
    } else if (location.starts_with("//")) {
        // With the base's scheme in front the location is absolute, so the second call takes the
        // first branch and goes no deeper.
        return resolve_url(base, std::string(from->scheme) + ":" + location);
    } else if (const auto colon = location.find(':');
               colon != std::string::npos && colon < location.find('/') && valid_scheme(location.substr(0, colon))) {
        // A colon after the first slash is part of a path, as in "a/b:c", and the "?t=1" of
        // "?t=1:2" is no scheme; both go on below.
        return std::nullopt;  // another scheme without an authority, such as "mailto:"
    } else {
        const std::string_view reference = std::string_view(location).substr(0, location.find('#'));
        const auto query_start = reference.find('?');
        const std::string_view path = reference.substr(0, query_start);
        std::string_view query =
            query_start == std::string_view::npos ? std::string_view() : reference.substr(query_start);
        // Empty or only a fragment means the same document, so the base's query stays. A bare
        // "?q=2" keeps the base's path but brings its own query.
        if (reference.empty()) {
            query = from->query;
        }
        std::string merged;
        if (path.empty()) {
            merged = from->path;
        } else if (path.front() == '/') {
            merged = path;
        } else {
            const auto slash = from->path.rfind('/');
            // Everything after the base's last slash is replaced: "/a/b" with "c" gives "/a/c". A
            // base without a path starts at "/".
            merged = slash == std::string_view::npos ? "/" : std::string(from->path.substr(0, slash + 1));
            merged.append(path);
        }
        target = join(from->scheme, from->authority, merged, query);
    }
    if (!parse_url(target)) {
        return std::nullopt;
    }
    return target;
}

}  // namespace zanfer::api
