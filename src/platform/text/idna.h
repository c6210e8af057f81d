// Internationalised domain names: a host name's label written in other letters than ASCII ("bücher", "アップ") in
// the ASCII form that name lookups and TLS certificates use ("xn--bcher-kva"), by the system's IDNA rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanfer::platform {

// The ASCII form of one label (UTF-8, no dot): mapped as the system's rules map it (case folded, compatibility
// forms made plain), then encoded as "xn--" and Punycode. Nothing when the rules refuse the label: a character no
// name may hold, a label too long once encoded, text that is not UTF-8. Linux asks libidn2 (IDNA2008 with the
// UTS #46 mapping, non-transitional), Windows IdnToAscii.
std::optional<std::string> idna_label_to_ascii(std::string_view label);

}  // namespace zanfer::platform
