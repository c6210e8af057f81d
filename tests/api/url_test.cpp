// The URL reader that redirects and the transports rely on.
#include "api/http/url.h"

#include <gtest/gtest.h>

namespace zanfer::api {
namespace {

// Rejected rows cover a space in the host or the path, a newline, a port that is no number or is
// past 65535, a bare path and the empty string.
TEST(Url, ReadsSchemeAuthorityAndPort) {
    const struct {
        std::string url;
        std::optional<std::string> scheme;  // nothing: not a URL
        std::string authority;
        // Rejected rows leave this at 0, which is never compared.
        int port = 0;
    } cases[] = {
        {"https://zanfer.example/upload/raw", "https", "zanfer.example", 443},
        {"HTTPS://Zanfer.Example:8443", "https", "zanfer.example:8443", 8443},
        {"https://127.0.0.1:1/quota", "https", "127.0.0.1:1", 1},
        {"https://user:pw@host.example/x", "https", "host.example", 443},
        {"https://[::1]:443/x", "https", "[::1]:443", 443},
        {"https://[::1]/x", "https", "[::1]", 443},
        {"http://proxy.example", "http", "proxy.example", 80},
        {"https://host.example//upload_limit", "https", "host.example", 443},
        {"https://host.example?q=1#top", "https", "host.example", 443},
        {"https://bad domain/quota", std::nullopt, ""},
        {"https://host.example/a b", std::nullopt, ""},
        {"https://host.example/a\nb", std::nullopt, ""},
        {"https://host.example:99999/", std::nullopt, ""},
        {"https://host.example:x/", std::nullopt, ""},
        {"/quota", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto parts = parse_url(c.url);
        // Has to be an ASSERT: past it, a parsed URL implies an expected scheme, so dereferencing
        // c.scheme below is valid.
        ASSERT_EQ(parts.has_value(), c.scheme.has_value()) << c.url;
        if (parts) {
            EXPECT_EQ(parts->scheme, *c.scheme) << c.url;
            EXPECT_EQ(parts->authority, c.authority) << c.url;
            // Without a port in the authority the scheme decides: 443 for https, 80 for http.
            EXPECT_EQ(url_port(*parts), c.port) << c.url;
        }
    }
}

TEST(Url, ResolvesRedirectLocations) {
    // The last segment and the query are there to be replaced: "other" drops "meta?x=1", "?y=2"
    // keeps "meta", and "../up" also climbs out of "abc".
    const std::string base = "https://s.example:8443/f/abc/meta?x=1";
    const struct {
        std::string location;
        // Nothing where the location is refused. A space in the path is escaped as %20, while one
        // in the host, or a tab, is not repaired.
        std::optional<std::string> expected;
    } cases[] = {
        {"/quota-moved", "https://s.example:8443/quota-moved"},
        {"other", "https://s.example:8443/f/abc/other"},
        {"../up", "https://s.example:8443/f/up"},
        {"./same?y=2", "https://s.example:8443/f/abc/same?y=2"},
        {"?y=2", "https://s.example:8443/f/abc/meta?y=2"},
        {"/a/./b/../c", "https://s.example:8443/a/c"},
        {"https://other.example/quota", "https://other.example/quota"},
        {"http://s.example:8443/quota", "http://s.example:8443/quota"},
        {"//other.example:444/q", "https://other.example:444/q"},
        {"/with space/名", "https://s.example:8443/with%20space/%E5%90%8D"},
        {"/tab\there", std::nullopt},
        {"https://bad host/", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_url(base, c.location), c.expected) << c.location;
    }
}

}  // namespace
}  // namespace zanfer::api
