#include "gui/views/view_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/format_size.h"

namespace zanfer::gui {
namespace {

// The line under a failure, one per cause; none where the cause is not known.
TEST(ViewText, EachKnownCauseHasItsLine) {
    const struct {
        FailureCause cause;
        const char* expected;
    } cases[] = {
        {FailureCause::None, ""},
        {FailureCause::NameNotResolved, "ドメイン名が見つかりません。設定のドメインを確認してください"},
        {FailureCause::CannotConnect, "サーバーに接続できません"},
        {FailureCause::Certificate, "サーバーの証明書を確認できません"},
        {FailureCause::ConnectTimeout, "接続がタイムアウトしました"},
        {FailureCause::Proxy, "プロキシに接続できません"},
        {FailureCause::ApiKeyRejected, "APIキーが正しくありません。設定を確認してください"},
        {FailureCause::Folder, "フォルダはアップロードできません"},
        {FailureCause::UnreadableFile, "ファイルを読み取れません"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cause_text(c.cause), c.expected) << static_cast<int>(c.cause);
    }
}

TEST(ViewText, ProgressTextRoundsUntilTheWholeFileIsSent) {
    const struct {
        double fraction;
        const char* expected;
    } cases[] = {
        {0.0, "0%"},
        {0.37, "37%"},
        {0.999, "100%"},
        {1.0, "最終処理中..."},
        {0.99999999, "最終処理中..."},  // 1.0 as a 32-bit float
        {1.5, "最終処理中..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(progress_text(c.fraction), c.expected);
    }
}

TEST(ViewText, MaskedKeyShowsOneDotPerByteUpToTwenty) {
    const auto dots = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += "•";
        }
        return text;
    };
    EXPECT_EQ(masked_key(""), "");
    EXPECT_EQ(masked_key("abc"), dots(3));
    EXPECT_EQ(masked_key("鍵"), dots(3));  // bytes, not characters
    EXPECT_EQ(masked_key(std::string(20, 'k')), dots(20));
    EXPECT_EQ(masked_key(std::string(32, 'k')), dots(20));
}

TEST(ViewText, PasswordFilterKeepsPrintableAsciiOnly) {
    const struct {
        const char* typed;
        const char* kept;
        bool removed;
    } cases[] = {
        {"pass word~!", "pass word~!", false},
        {"ä", "", true},
        {"aäb", "ab", true},
        {"パスワード1", "1", true},
        {"a\tb\nc\r\n", "abc", true},
        {"\x7f"
         "x",
         "x", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string text = c.typed;
        EXPECT_EQ(keep_printable_ascii(text), c.removed);
        EXPECT_EQ(text, c.kept);
    }
}

TEST(ViewText, ACellTextShowsEachLineBreakAsOneMark) {
    const struct {
        const char* text;
        const char* expected;
        bool breaks;
    } cases[] = {
        {"", "", false},        {"一行だけ", "一行だけ", false},
        {"a\nb", "a⏎b", true},  {"a\r\nb", "a⏎b", true},
        {"a\rb", "a⏎b", true},  {"a\n\nb\n", "a⏎⏎b⏎", true},
        {"\r\n\r", "⏎⏎", true}, {"tab\tstays", "tab\tstays", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(one_line(c.text), c.expected);
        EXPECT_EQ(has_line_break(c.text), c.breaks);
    }
}

}  // namespace
}  // namespace zanfer::gui
