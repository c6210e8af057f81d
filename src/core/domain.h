// The service's domain as people type it: "https://files.example.com/" means files.example.com.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanfer {

// `typed` without what people put around a host: white space at either end, a leading "https://" or "http://"
// (in any case) and trailing slashes, each taken off for as long as one is there; before that, the full-width
// forms an input method types in place of ASCII ("ｆｉｌｅｓ．example．com", "：8443", U+FF01..U+FF5E) and the
// ideographic full stops ("。", "｡") folded to ASCII. What remains is otherwise as typed; normalising it again
// changes nothing.
std::string normalize_domain(std::string_view typed);

// The domain the settings keep for `typed`: normalised, each label that is not ASCII in its ASCII form
// (internationalised names: "アップ.example" is "xn--eckwd4c7c.example"), and then a host with an optional port
// (is_host_with_port). Nothing when it is not one or a label cannot be converted.
std::optional<std::string> domain_for_settings(std::string_view typed);

// True when `domain` is a host (a name, an IPv4 address or a bracketed IPv6 address) with an optional ":" and a
// port from 1 to 65535, and nothing else: no scheme, no path, no user, no blank. Names may hold non-ASCII
// letters, as internationalised names do.
bool is_host_with_port(std::string_view domain);

// True when `domain` names the placeholder built in for builds without a service (PLACEHOLDER_DOMAIN), in any
// case, with or without a port and the final dot of a fully qualified name: a request there would only ask the
// network for a name that reaches no service.
bool names_placeholder(std::string_view domain);

}  // namespace zanfer
