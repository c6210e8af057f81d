// The domain as typed in the settings: normalising takes text off its ends and nothing else, and normalising again
// changes nothing. A domain taken as a host with its port is already normal, well-formed UTF-8, and holds nothing
// that would end the host in a URL (a blank, a control, "/", "\", "?", "#", "@").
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);

    const std::string domain = zanfer::normalize_domain(typed);
    FUZZ_CHECK(zanfer::normalize_domain(domain) == domain, domain);
    FUZZ_CHECK(typed.find(domain) != std::string_view::npos, domain);
    FUZZ_CHECK(!domain.ends_with('/') && !starts_with_scheme(domain), domain);

    if (zanfer::is_host_with_port(typed)) {
        FUZZ_CHECK(domain == typed, typed);
    }
    if (zanfer::is_host_with_port(domain)) {
        FUZZ_CHECK(zanfer::fuzz::is_well_formed_utf8(domain), domain);
        for (const char c : domain) {
            FUZZ_CHECK(!ends_a_host(c), domain);
        }
    }
    return 0;
}
