#include "gui/state/state_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/format_size.h"
#include "platform/process/web_url.h"

namespace zanfer::gui {
namespace {

// The unit changes at exactly 1024 MiB; from there one decimal is shown, so 1536 / 1024 gives 1.5.
TEST(StateText, SizeLimitMessageInMebibytesThenGibibytes) {
    const struct {
        std::uint64_t limit;
        const char* expected;
    } cases[] = {
        {100 * MIB, "ファイルが大きすぎます（最大100MB）"},
        {100 * MIB + MIB - 1, "ファイルが大きすぎます（最大100MB）"},  // whole mebibytes, rounded down
        {1023 * MIB, "ファイルが大きすぎます（最大1023MB）"},
        {1024 * MIB, "ファイルが大きすぎます（最大1.0GB）"},
        {1536 * MIB, "ファイルが大きすぎます（最大1.5GB）"},
        {2048 * MIB, "ファイルが大きすぎます（最大2.0GB）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(size_limit_message(c.limit), c.expected);
    }
}

struct AllowlistCase {
    const char* what;
    std::string text;
    std::vector<std::string> entries;
};

// Splitting comes first, then trimming, then dropping what is empty: "a\r\n\tb\t" splits into
// "a\r" and "\tb\t", which trim to "a" and "b".
TEST(IpAllowlist, ParsesLinesAndCommasTrimmedWithoutEmpties) {
    const AllowlistCase cases[] = {
        {"comma plus blank, blank line, line of spaces",
         "203.0.113.1, 192.168.1.0/24\n\n   \n",
         {"203.0.113.1", "192.168.1.0/24"}},
        {"ideographic spaces around an entry", "\u3000203.0.113.1\u3000\n\u3000\u3000", {"203.0.113.1"}},
        {"carriage returns and tabs are white space", "a\r\n\tb\t", {"a", "b"}},
        {"inner blanks and unchecked syntax are kept", " not an address ,x", {"not an address", "x"}},
        {"only separators", ",,\n, ,\n", {}},
        {"empty", "", {}},
        {"order kept, duplicates kept", "b\na,b", {"b", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_ip_allowlist(c.text), c.entries);
    }
}

TEST(IpAllowlist, JoinsWithLineFeedsAndReadsBackTheSame) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, ""},
        {{"203.0.113.1"}, "203.0.113.1"},
        {{"203.0.113.1", "192.168.1.0/24"}, "203.0.113.1\n192.168.1.0/24"},
    };
    for (const auto& [entries, text] : cases) {
        EXPECT_EQ(join_ip_allowlist(entries), text);
        EXPECT_EQ(parse_ip_allowlist(join_ip_allowlist(entries)), entries);
    }
}

// The id is the service's, and the address is copied and shown as a QR code: it stays one path segment of a web
// link whatever the id holds, and an id that names no file there gives no address at all.
TEST(FileUrl, InsertsTheDomainVerbatimAndTheIdAsOnePathSegment) {
    const struct {
        std::string domain;
        std::string id;
        std::optional<std::string> expected;
    } cases[] = {
        {"files.example.com", "abc123", "https://files.example.com/f/abc123"},
        {"files.example.com", "Az09-_", "https://files.example.com/f/Az09-_"},
        {"files.example.com/", "abc123", "https://files.example.com//f/abc123"},
        {"127.0.0.1:8443", "a b%", "https://127.0.0.1:8443/f/a%20b%25"},
        {"x.test", "../quota?k=1#top", "https://x.test/f/..%2Fquota%3Fk%3D1%23top"},
        {"x.test", "..", "https://x.test/f/%2E%2E"},
        {"x.test", "1\nrm -rf ~", "https://x.test/f/1%0Arm%20-rf%20~"},
        {"x.test", "\x1b]52;c;ZWNobyBoaQ==\x07", "https://x.test/f/%1B%5D52%3Bc%3BZWNobyBoaQ%3D%3D%07"},
        {"x.test", std::string(1024, 'i'), "https://x.test/f/" + std::string(1024, 'i')},
        {"x.test", "", std::nullopt},
        {"x.test", std::string(1025, 'i'), std::nullopt},
        {"x.test", std::string(342, '/'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.substr(0, 40));
        const auto url = file_url(c.domain, c.id);
        EXPECT_EQ(url, c.expected);
        if (url) {
            EXPECT_TRUE(platform::is_web_url(*url)) << *url;
        }
    }
}

}  // namespace
}  // namespace zanfer::gui
