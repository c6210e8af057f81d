// The domain as typed in the settings: normalising folds the full-width forms, takes text off its ends and does
// nothing else, and normalising again changes nothing. A domain taken as a host with its port is already normal,
// well-formed UTF-8, and holds nothing that would end the host in a URL (a blank, a control, "/", "\", "?", "#",
// "@"); the one the settings keep is ASCII and taken again as it is.
#include "core/domain.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/well_formed_utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool starts_with_scheme(std::string_view text) {
    std::string start(text.substr(0, 8));
    for (char& c : start) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return start.starts_with("https://") || start.starts_with("http://");
}

bool ends_a_host(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || std::string_view("/\\?#@").find(c) != std::string_view::npos;
}

// Whether `text` holds a full-width form of ASCII or an ideographic full stop, which normalising folds.
bool holds_full_width(std::string_view text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto second = static_cast<unsigned char>(text[i + 1]);
        const auto third = static_cast<unsigned char>(text[i + 2]);
        if ((lead == 0xEF && (second == 0xBC || second == 0xBD)) || (lead == 0xE3 && second == 0x80 && third == 0x82)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);

    const std::string domain = zanfer::normalize_domain(typed);
    FUZZ_CHECK(zanfer::normalize_domain(domain) == domain, domain);
    const bool folded = holds_full_width(typed);
    FUZZ_CHECK(folded || typed.find(domain) != std::string_view::npos, domain);
    FUZZ_CHECK(!domain.ends_with('/') && !starts_with_scheme(domain), domain);

    if (zanfer::is_host_with_port(typed) && !folded) {
        FUZZ_CHECK(domain == typed, typed);
    }
    if (zanfer::is_host_with_port(domain)) {
        FUZZ_CHECK(zanfer::fuzz::is_well_formed_utf8(domain), domain);
        for (const char c : domain) {
            FUZZ_CHECK(!ends_a_host(c), domain);
        }
    }
    if (const auto kept = zanfer::domain_for_settings(typed)) {
        FUZZ_CHECK(zanfer::is_host_with_port(*kept), *kept);
        for (const char c : *kept) {
            FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80, *kept);
        }
        FUZZ_CHECK(zanfer::domain_for_settings(*kept) == kept, *kept);
    }
    return 0;
}
