/*
 * Checks the functions that turn upload state and foreign text into the strings the window draws.
 * The tests share no state. They walk tables of inputs and expected strings with EXPECT checks, so
 * one failing row does not hide the rows after it, and the row's input or a label is printed with
 * the failure.
 */
#include "gui/views/view_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/format_size.h"

namespace zanfer::gui {
namespace {

// The line under a failure, one per cause; none where the cause is not known.
TEST(ViewText, EachKnownCauseHasItsLine) {
    const struct {
        api::FailureCause cause;
        const char* expected;
    } cases[] = {
        {api::FailureCause::None, ""},
        {api::FailureCause::NameNotResolved, "ドメイン名が見つかりません。設定のドメインを確認してください"},
        {api::FailureCause::CannotConnect, "サーバーに接続できません"},
        {api::FailureCause::Certificate, "サーバーの証明書を確認できません"},
        {api::FailureCause::ConnectTimeout, "接続がタイムアウトしました"},
        {api::FailureCause::Proxy, "プロキシに接続できません"},
        {api::FailureCause::ApiKeyRejected, "APIキーが正しくありません。設定を確認してください"},
        {api::FailureCause::Folder, "フォルダはアップロードできません"},
        {api::FailureCause::UnreadableFile, "ファイルを読み取れません"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cause_text(c.cause), c.expected) << static_cast<int>(c.cause);
    }
}

// Rounding can show 100% before the end: 0.999 gives 99.9, which rounds to "100%". The closing
// text depends on the fraction reaching 1 as a float, so 0.99999999 already counts as whole, and
// so does anything above 1.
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
    // The dot takes three bytes in UTF-8, so the fill constructor of std::string, which repeats
    // one char, cannot build the expected text.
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
    // Past twenty bytes the dots stop growing, so 20 and 32 bytes look alike and the length of a
    // longer key does not show.
    EXPECT_EQ(masked_key(std::string(32, 'k')), dots(20));
}

// The kept range runs from space to "~". Tab, CR, LF and 0x7F are dropped like the bytes of "ä",
// and what remains closes up in its old order.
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
        // The filter edits its argument in place and returns whether it dropped anything, so each
        // row needs a string of its own and checks both results.
        std::string text = c.typed;
        EXPECT_EQ(keep_printable_ascii(text), c.removed);
        EXPECT_EQ(text, c.kept);
    }
}

// CR LF counts as one break, while a lone CR or LF is one each: "\r\n\r" gives two marks, the pair
// and then the single CR.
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

// The question about files named by the clipboard's text counts them all and lists the first five.
TEST(ViewText, ThePasteQuestionCountsTheFilesAndTheRestPastFive) {
    EXPECT_EQ(paste_question(7), "クリップボードの 7 件のファイルをアップロードしますか？");
    const struct {
        std::size_t files;
        const char* more;
    } cases[] = {{1, ""}, {5, ""}, {6, "ほか 1 件"}, {120, "ほか 115 件"}};
    // Five files are listed, so the rest is the count less five: 6 leaves 1 and 120 leaves 115. Up
    // to five the text is empty.
    for (const auto& c : cases) {
        EXPECT_EQ(paste_more_text(c.files), c.more) << c.files;
    }
}

// A path another program chose is shown whole or with its middle left out, and nothing in it can hide or
// reorder what the user reads.
TEST(ViewText, APastedPathShowsEveryPartThatMatters) {
    // 11 + 60 + 12 = 83 characters. The shown form keeps the first 20 and the last 43 around the
    // mark, 64 in all, so the file's name stays in view.
    const std::string long_folder = "/home/user/" + std::string(60, 'd') + "/.ssh/id_rsa";
    const struct {
        const char* what;
        std::string path;
        std::string shown;
    } cases[] = {
        {"as it is", "/home/user/.ssh/id_rsa", "/home/user/.ssh/id_rsa"},
        {"Japanese, kept", "/home/u/日本語 メモ.txt", "/home/u/日本語 メモ.txt"},
        {"line breaks as marks", "/tmp/a\r\nb\nc", "/tmp/a⏎b⏎c"},
        {"a right-to-left override cannot turn exe.jpg around", "/tmp/\u202Egpj.exe", "/tmp/\uFFFDgpj.exe"},
        {"controls, isolates and zero-width characters stand out", "/t\x1B[2J\u2066x\u200By",
         "/t\uFFFD[2J\uFFFDx\uFFFDy"},
        {"bytes that are not UTF-8", "/tmp/\xFF.txt", "/tmp/\uFFFD.txt"},
        {"too long: its start, \"…\" and its end", long_folder,
         "/home/user/" + std::string(9, 'd') + "…" + std::string(31, 'd') + "/.ssh/id_rsa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasted_path_line(c.path), c.shown) << c.what;
    }
}

// A text cut to a width: at a whole character, with "…" after it. Measured here one unit a character ("…" too).
TEST(ViewText, ATextTooWideIsCutAfterAWholeCharacterAndMarked) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one for each character:
    // "議" is three bytes but one unit.
    const auto characters = [](std::string_view text) {
        float count = 0.0F;
        for (const char c : text) {
            count += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1.0F : 0.0F;
        }
        return count;
    };
    const struct {
        const char* what;
        std::string text;
        float width;
        std::string shown;
    } cases[] = {
        {"fits", "report.pdf", 10.0F, "report.pdf"},
        {"one too many", "report.pdf", 9.0F, "report.p…"},
        {"Japanese, cut between characters", "議事録_2026年12月.pdf", 6.0F, "議事録_2…"},
        {"room for the mark alone", "議事録", 1.0F, "…"},
        {"not even for the mark", "議事録", 0.0F, "…"},
        {"empty", "", 0.0F, ""},
    };
    // The mark's own width counts: at 9 units "report.pdf" keeps eight characters and the mark. A
    // text that does not fit gets the mark even at width 0, but an empty text stays empty.
    for (const auto& c : cases) {
        EXPECT_EQ(fit_text(c.text, c.width, characters), c.shown) << c.what;
    }
}

}  // namespace
}  // namespace zanfer::gui
