/*
 * Checks how typed domain text is cleaned, judged and converted for the settings, using tables of
 * inputs and expected results. The first test passes each input through normalize_domain and gives
 * that result, not the raw text, to is_host_with_port. The second calls domain_for_settings, which
 * gives either the text to keep or no value when the input is refused. The checks are EXPECT ones,
 * so a failing row prints its typed text and the remaining rows still run.
 */
#include "core/domain.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zanfer {
namespace {

// What the settings window keeps of a typed domain, and whether it saves it.
TEST(Domain, TypedDomainsAreNormalisedAndOnlyHostsAreTaken) {
    const struct {
        const char* typed;
        const char* kept;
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
    // A label may have 63 characters but not 64; these two calls sit on either side of that limit.
    EXPECT_TRUE(is_host_with_port(std::string(63, 'a') + ".example"));
    EXPECT_FALSE(is_host_with_port(std::string(64, 'a') + ".example"));
    // The byte 0xFF never occurs in UTF-8, so this is refused although non-ASCII letters such as
    // those in "アップ.example" are taken.
    EXPECT_FALSE(is_host_with_port("bad\xff.example"));
}

// What the settings keep of a domain typed with the input method on (full-width letters, dots and colon), or in
// other letters than ASCII (converted by the system's IDNA rules), and what they refuse.
TEST(Domain, FullWidthFormsFoldAndOtherLettersTakeTheirAsciiForm) {
    // No value means refused, and empty input gives that rather than an empty string. ASCII-only
    // names keep their case after folding, as "FILES.example.com" shows, whereas "Bücher" is
    // lowercased as it becomes "xn--bcher-kva". The port stays outside the encoding.
    const struct {
        const char* typed;
        std::optional<std::string> kept;
    } cases[] = {
        {"ｆｉｌｅｓ．example．com", "files.example.com"},
        {"ｆｉｌｅｓ．ｅｘａｍｐｌｅ．ｃｏｍ：８４４３", "files.example.com:8443"},
        {"ｈｔｔｐｓ：／／files.example.com／", "files.example.com"},
        {"\u3000ＦＩＬＥＳ。example｡com\u3000", "FILES.example.com"},
        {"ｍｙ＿ｈｏｓｔ.internal", "my_host.internal"},
        {"［：：１］：８４４３", "[::1]:8443"},
        {"ドメイン.example", "xn--eckwd4c7c.example"},
        {"Bücher.example:8443", "xn--bcher-kva.example:8443"},
        {"ｂüｃｈｅｒ．example", "xn--bcher-kva.example"},
        {"files.ドメイン", "files.xn--eckwd4c7c"},
        {"ｆｉｌｅｓ", "files"},
        {"\uE000.example", std::nullopt},
        {"a\uFFFDb.example", std::nullopt},
        {"files．example．com／upload", std::nullopt},
        {"ドメイン.example：ポート", std::nullopt},
        {"ドメイン..example", std::nullopt},
        {"", std::nullopt},
        {"ドメインの形式が正しくありません.example", "xn--l8jtaj5aw3i2e3dxd2h5psjlir432dt9a439j.example"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(domain_for_settings(c.typed), c.kept) << c.typed;
    }
    // Too long once encoded (66 characters, past a label's 63), though each character is allowed.
    EXPECT_EQ(domain_for_settings("ドメインの形式が正しくありませんアップロード中のファイルがあります.example"),
              std::nullopt);
}

}  // namespace
}  // namespace zanfer
