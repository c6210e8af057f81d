/*
 * Feeds typed domains through normalize_domain and then is_host_with_port. The first strips outer
 * white space, http and https schemes and trailing slashes, and hands back what remains even when
 * it is no host; the second judges that remainder. The verdict in each table row is therefore
 * about the cleaned text, not the typed one.
 */
#include "core/domain.h"

#include <gtest/gtest.h>

namespace zanfer {
namespace {

// What the settings window keeps of a typed domain, and whether it saves it.
TEST(Domain, TypedDomainsAreNormalisedAndOnlyHostsAreTaken) {
    const struct {
        const char* typed;
        const char* kept;
        // A port, when given, has to be a number from 1 to 65535, so 0, 65536 and an empty one
        // after the colon are refused. IPv6 addresses need their brackets.
        bool taken;
    } cases[] = {
        {"files.example.com", "files.example.com", true},
        {"  files.example.com\t", "files.example.com", true},
        {"\u3000files.example.com\u3000", "files.example.com", true},
        {"https://files.example.com", "files.example.com", true},
        {"http://files.example.com", "files.example.com", true},
        {"HTTPS://Files.Example.com", "Files.Example.com", true},
        {"files.example.com/", "files.example.com", true},
        {"https://files.example.com///", "files.example.com", true},
        {" https:// files.example.com / ", "files.example.com", true},
        {"https://https://files.example.com", "files.example.com", true},
        {"files.example.com:8443", "files.example.com:8443", true},
        {"https://127.0.0.1:8443/", "127.0.0.1:8443", true},
        {"localhost", "localhost", true},
        {"[::1]:8443", "[::1]:8443", true},
        {"[2001:db8::1]", "[2001:db8::1]", true},
        {"アップ.example", "アップ.example", true},
        {"my_host.internal", "my_host.internal", true},
        {"xn--eckwd4c7c.example", "xn--eckwd4c7c.example", true},
        {"", "", false},
        {"https://", "", false},
        {"/", "", false},
        {"files.example.com/upload", "files.example.com/upload", false},
        {"files.example.com?x=1", "files.example.com?x=1", false},
        {"ftp://files.example.com", "ftp://files.example.com", false},
        {"user@files.example.com", "user@files.example.com", false},
        {"files example.com", "files example.com", false},
        {"files\u3000example.com", "files\u3000example.com", false},
        {"files.example.com:", "files.example.com:", false},
        {"files.example.com:0", "files.example.com:0", false},
        {"files.example.com:65536", "files.example.com:65536", false},
        {"files.example.com:84a3", "files.example.com:84a3", false},
        {"files..example.com", "files..example.com", false},
        {".example.com", ".example.com", false},
        {"files.example.com.", "files.example.com.", false},
        {"-files.example.com", "-files.example.com", false},
        {"files-.example.com", "files-.example.com", false},
        {"[::1", "[::1", false},
        {"[zz::1]", "[zz::1]", false},
        {"::1", "::1", false},
        {"files.example.com\\", "files.example.com\\", false},
    };
    for (const auto& c : cases) {
        const std::string kept = normalize_domain(c.typed);
        EXPECT_EQ(kept, c.kept) << c.typed;
        EXPECT_EQ(is_host_with_port(kept), c.taken) << c.typed;
        EXPECT_EQ(normalize_domain(kept), kept) << "normalising again changes nothing: " << c.typed;
    }
    // A DNS label holds at most 63 bytes: the longest one passes, one byte more fails.
    EXPECT_TRUE(is_host_with_port(std::string(63, 'a') + ".example"));
    EXPECT_FALSE(is_host_with_port(std::string(64, 'a') + ".example"));
    // The byte FF never occurs in UTF-8, so this is refused although valid non-ASCII names are
    // taken.
    EXPECT_FALSE(is_host_with_port("bad\xff.example"));
}

}  // namespace
}  // namespace zanfer
