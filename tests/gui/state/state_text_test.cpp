#include "gui/state/state_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/format_size.h"

namespace zanfer::gui {
namespace {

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

TEST(FileUrl, InsertsDomainAndIdVerbatim) {
    EXPECT_EQ(file_url("files.example.com", "abc123"), "https://files.example.com/f/abc123");
    EXPECT_EQ(file_url("files.example.com/", "abc123"), "https://files.example.com//f/abc123");
    EXPECT_EQ(file_url("127.0.0.1:8443", "a b%"), "https://127.0.0.1:8443/f/a b%");
}

}  // namespace
}  // namespace zanfer::gui
