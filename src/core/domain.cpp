#include "core/domain.h"

#include <algorithm>
#include <cctype>

#include "core/settings.h"
#include "core/unicode_text.h"
#include "platform/text/idna.h"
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

// "ｆｉｌｅｓ．example．com：8443" as "files.example.com:8443": the full-width forms of ASCII (U+FF01..U+FF5E, the
// bytes EF BC 81..EF BD 9E) and the ideographic full stops U+3002 and U+FF61, which name lookups take as dots. Byte
// by byte, so that bytes that are not UTF-8 stay as they are: a lead byte EF or E3 never continues a character.
std::string fold_full_width(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = [&text, i](std::size_t at) { return static_cast<unsigned char>(text[i + at]); };
        if (i + 2 < text.size()) {
            const unsigned lead = byte(0);
            const unsigned second = byte(1);
            const unsigned third = byte(2);
            const bool full_width = lead == 0xEF && ((second == 0xBC && third >= 0x81 && third <= 0xBF) ||
                                                     (second == 0xBD && third >= 0x80 && third <= 0x9E));
            const bool full_stop =
                (lead == 0xE3 && second == 0x80 && third == 0x82) || (lead == 0xEF && second == 0xBD && third == 0xA1);
            if (full_width) {
                // U+FF01 is "!": each is its ASCII character's code point and 0xFEE0.
                const unsigned code = 0xF000U + ((second & 0x3FU) << 6U) + (third & 0x3FU);
                folded += static_cast<char>(code - 0xFEE0U);
                i += 2;
                continue;
            }
            if (full_stop) {
                folded += '.';
                i += 2;
                continue;
            }
        }
        folded += text[i];
    }
    return folded;
}

}  // namespace

std::string normalize_domain(std::string_view typed) {
    const std::string folded = fold_full_width(typed);
    std::string_view domain = folded;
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

std::optional<std::string> domain_for_settings(std::string_view typed) {
    const std::string domain = normalize_domain(typed);
    std::string converted;
    converted.reserve(domain.size());
    // Label by label: an ASCII label keeps its own rules (an "_" is allowed, its case kept), and the port after
    // the last label is ASCII or is refused below.
    std::string_view rest = domain;
    while (true) {
        const std::size_t dot = rest.find('.');
        std::string_view label = rest.substr(0, dot);
        std::string_view port;
        if (dot == std::string_view::npos) {
            if (const std::size_t colon = label.rfind(':'); colon != std::string_view::npos) {
                port = label.substr(colon);
                label = label.substr(0, colon);
            }
        }
        const bool ascii = std::all_of(label.begin(), label.end(), [](char c) { return (c & 0x80) == 0; });
        if (ascii) {
            converted += label;
        } else if (const auto encoded = platform::idna_label_to_ascii(label)) {
            converted += *encoded;
        } else {
            return std::nullopt;
        }
        converted += port;
        if (dot == std::string_view::npos) {
            break;
        }
        converted += '.';
        rest.remove_prefix(dot + 1);
    }
    if (!is_host_with_port(converted)) {
        return std::nullopt;
    }
    return converted;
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
