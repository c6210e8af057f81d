#include "core/domain.h"

#include <algorithm>
#include <cctype>

#include "core/settings.h"
#include "core/unicode_text.h"
#include "platform/text/utf.h"

namespace zanfer {
namespace {

constexpr std::size_t MAX_LABEL = 63;
constexpr std::size_t MAX_NAME = 253;
constexpr unsigned MAX_PORT = 65535;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool is_ascii_letter_or_digit(char32_t c) { return c < 0x80 && std::isalnum(static_cast<int>(c)) != 0; }

// A label of a name: letters, digits, "-" (not at either end) and "_" (which some internal names carry), or any
// non-ASCII character that is neither white space nor a control.
bool is_label(std::u32string_view label) {
    if (label.empty() || label.front() == U'-' || label.back() == U'-') {
        return false;
    }
    bool ascii = true;
    for (const char32_t c : label) {
        if (c >= 0x80) {
            ascii = false;
            if (c < 0xA0 || is_white_space(c)) {
                return false;
            }
        } else if (!is_ascii_letter_or_digit(c) && c != U'-' && c != U'_') {
            return false;
        }
    }
    // Only an ASCII label's length is known here; an internationalised one's is that of its encoded form.
    return !ascii || label.size() <= MAX_LABEL;
}

bool is_name(std::u32string_view name) {
    if (name.empty()) {
        return false;
    }
    const bool ascii = std::all_of(name.begin(), name.end(), [](char32_t c) { return c < 0x80; });
    if (ascii && name.size() > MAX_NAME) {
        return false;
    }
    while (true) {
        const std::size_t dot = name.find(U'.');
        if (!is_label(name.substr(0, dot))) {
            return false;
        }
        if (dot == std::u32string_view::npos) {
            return true;
        }
        name.remove_prefix(dot + 1);
    }
}

// "[" hexadecimal groups with colons (the last may be an IPv4 address) "]"; the address's own rules are left to
// the name lookup.
bool is_bracketed_ipv6(std::u32string_view host) {
    if (host.size() < 4 || host.front() != U'[' || host.back() != U']') {
        return false;
    }
    host = host.substr(1, host.size() - 2);
    const auto colons = std::count(host.begin(), host.end(), U':');
    return colons >= 2 && std::all_of(host.begin(), host.end(), [](char32_t c) {
               return c < 0x80 && (std::isxdigit(static_cast<int>(c)) != 0 || c == U':' || c == U'.');
           });
}

bool is_port(std::u32string_view port) {
    if (port.empty() || port.size() > 5) {
        return false;
    }
    unsigned value = 0;
    for (const char32_t c : port) {
        if (c < U'0' || c > U'9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - U'0');
    }
    return value >= 1 && value <= MAX_PORT;
}

}  // namespace

std::string normalize_domain(std::string_view typed) {
    std::string_view domain = typed;
    // Every step only takes text off: when a round takes nothing, none would.
    std::size_t before = 0;
    do {
        before = domain.size();
        domain = trim_white_space(domain);
        for (const std::string_view scheme : {"https://", "http://"}) {
            if (starts_with_ignoring_case(domain, scheme)) {
                domain.remove_prefix(scheme.size());
            }
        }
        while (domain.ends_with('/')) {
            domain.remove_suffix(1);
        }
    } while (domain.size() != before);
    return std::string(domain);
}

bool is_host_with_port(std::string_view domain) {
    const auto code_points = platform::utf8_code_points(domain);
    if (!code_points) {
        return false;
    }
    std::u32string_view host = *code_points;
    // The port follows the last colon, which for an IPv6 address is the one after its closing bracket.
    const std::size_t bracket = host.rfind(U']');
    const std::size_t colon = host.rfind(U':');
    if (colon != std::u32string_view::npos && (bracket == std::u32string_view::npos || colon > bracket)) {
        if (!is_port(host.substr(colon + 1))) {
            return false;
        }
        host = host.substr(0, colon);
    }
    return host.starts_with(U'[') ? is_bracketed_ipv6(host) : is_name(host);
}

bool names_placeholder(std::string_view domain) {
    std::string_view host = domain.substr(0, domain.find(':'));
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    return host.size() == PLACEHOLDER_DOMAIN.size() && starts_with_ignoring_case(host, PLACEHOLDER_DOMAIN);
}

}  // namespace zanfer
