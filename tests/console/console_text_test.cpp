/*
 * Checks the functions that build the console's lines, the notification body and the capture
 * error, each by calling it with plain values and comparing the returned string. The table for
 * visible_text settles which characters are escaped; later tests check that the builders apply the
 * same escaping to names, messages and the domain. Most expectations are whole strings, so a
 * changed space or line end fails a test.
 */
#include "console/console_text.h"

#include "console/capture_run.h"
#include "platform/clipboard/contents.h"
#include "platform/desktop/screen_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zanfer::console {
namespace {

// What reaches the terminal from a name or a service text: controls in a visible form, everything else as it is.
TEST(ConsoleText, ControlCharactersAreShownEscaped) {
    const struct {
        // Labels a failure. Some literals below are split because a hex escape swallows every hex
        // digit after it: \x9B followed directly by 2 would be read as one longer escape.
        const char* what;
        // A std::string with an explicit length can hold the NUL of the C0 case, where a C string
        // would end at once.
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text", "photo 2024 (1).jpg", "photo 2024 (1).jpg"},
        {"Japanese and an emoji", "写真 \xF0\x9F\x93\xB7.png", "写真 \xF0\x9F\x93\xB7.png"},
        {"a backslash alone", "a\\x1B.txt", "a\\x1B.txt"},
        {"the title and a cleared screen", "\x1B]0;owned\x07\x1B[2J.txt", "\\x1B]0;owned\\x07\\x1B[2J.txt"},
        {"every C0 control at its edges", std::string("\0\x01\x1F", 3), "\\x00\\x01\\x1F"},
        {"line ends, tab and carriage return", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"C1 controls as characters",
         "\xC2\x80\xC2\x9B"
         "31m\xC2\x9F",
         "\\u0080\\u009B31m\\u009F"},
        {"the first character past C1", "\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},
        {"a stray C1 byte",
         "a\x9B"
         "2Jb",
         "a\\x9B"
         "2Jb"},
        {"C1 bytes inside a character stay", "\xE5\x86\x99\xE7\x9C\x9F", "\xE5\x86\x99\xE7\x9C\x9F"},
        {"a cut character: its lead stays, its C1 byte does not", "\xE5\x86", "\xE5\\x86"},
        {"other invalid bytes stay", "\xFF\xC0\xA0", "\xFF\xC0\xA0"},
        {"an encoded surrogate is no character", "\xED\xA0\x80", "\xED\xA0\\x80"},
        {"a right-to-left override that would show exe.png", "invoice \u202Egnp.exe", "invoice \\u202Egnp.exe"},
        {"every embedding and override", "\u202A\u202B\u202C\u202D", "\\u202A\\u202B\\u202C\\u202D"},
        {"every isolate", "\u2066a\u2067b\u2068c\u2069", "\\u2066a\\u2067b\\u2068c\\u2069"},
        {"their neighbours stay", "\u2029\u202F\u2065\u206A\u200F", "\u2029\u202F\u2065\u206A\u200F"},
        {"a cut override stays", "\xE2\x80", "\xE2\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible_text(c.text), c.shown) << c.what;
    }
}

// The program's own layout stays: only the name and the service's text are escaped.
TEST(ConsoleText, LinesEscapeTheirTextAndKeepTheirLayout) {
    EXPECT_EQ(file_line(1, 1, "\x1B[2J.txt", 3), "[1/1] \\x1B[2J.txt  (3 B)\n");
    // The line feed inside the message becomes \x0A, so the result stays on one line; the final
    // one is the builder's own.
    EXPECT_EQ(result_line(false, "bad\nrequest\x1B]0;t\x07"), "      [NG] bad\\x0Arequest\\x1B]0;t\\x07\n");
    EXPECT_EQ(result_line(true, "https://x/f/\xC2\x9B"), "      [OK] https://x/f/\\u009B\n");
    EXPECT_NE(banner(Settings{"x\x1B.example", ""}).find("  Domain : x\\x1B.example\n"), std::string::npos);
    // The leading carriage return must stay raw, since it is what makes the next bar overwrite the
    // last.
    EXPECT_EQ(progress_line(0.5).front(), '\r');
}

TEST(ConsoleText, BannerShowsDomainAndMode) {
    const std::string head =
        "======================================\n"
        "  Zanfer Uploader\n"
        "======================================\n"
        "\n";
    EXPECT_EQ(banner(Settings{"files.example:8443", ""}),
              head + "  Domain : files.example:8443\n  Mode   : Guest (no API key)\n\n");
    // Any key that is not empty changes the mode; the key itself does not appear in the banner.
    EXPECT_EQ(banner(Settings{"files.example", "k"}), head + "  Domain : files.example\n  Mode   : Authenticated\n\n");
}

TEST(ConsoleText, FileLineCarriesIndexNameAndSize) {
    EXPECT_EQ(file_line(1, 3, "a b.txt", 0), "[1/3] a b.txt  (0 B)\n");
    // 1536 / 1024 gives 1.5 KB with one decimal, while 1024 * 1024 bytes in the next check gives
    // 1.00 MB with two.
    EXPECT_EQ(file_line(12, 12, "写真.png", 1536), "[12/12] 写真.png  (1.5 KB)\n");
    // An empty name leaves its separators in place: one space before it and two after, hence three
    // in a row.
    EXPECT_EQ(file_line(2, 2, "", 1048576), "[2/2]   (1.00 MB)\n");
}

TEST(ConsoleText, ProgressLineDrawsBarAndPercentage) {
    // The bar has 25 cells and rounds down, while the percentage rounds to the nearest whole
    // number. 65536 / 200000 is 0.32768: 8.19 cells draw 8, and 32.768 shows as 33%. So 0.999
    // shows 100% with one dot left (24.975 cells), 1.2 draws 30 cells, and a negative fraction
    // draws none.
    const struct {
        double fraction;
        std::string expected;
    } cases[] = {
        {0.0, "\r      [.........................]   0%  "},
        {0.4, "\r      [##########...............]  40%  "},
        {65536.0 / 200000.0, "\r      [########.................]  33%  "},
        {131072.0 / 200000.0, "\r      [################.........]  66%  "},
        {196608.0 / 200000.0, "\r      [########################.]  98%  "},
        {1.0, "\r      [#########################] 100%  "},
        {0.999, "\r      [########################.] 100%  "},
        // A file that grew while it was sent: a longer bar, no dots.
        {1.2, "\r      [##############################] 120%  "},
        {-0.5, "\r      [.........................] -50%  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progress_line(c.fraction), c.expected) << c.fraction;
    }
}

TEST(ConsoleText, ProgressLineSurvivesFractionsWithoutMeaning) {
    EXPECT_EQ(progress_line(std::numeric_limits<double>::quiet_NaN()), "\r      [.........................] NaN%  ");
    // The length for infinity is left open; what counts is that a finite string comes back. The
    // first 9 characters are the carriage return, six spaces, the bracket and one filled cell.
    const std::string huge = progress_line(std::numeric_limits<double>::infinity());
    EXPECT_EQ(huge.substr(0, 9), "\r      [#");
    EXPECT_EQ(huge.find('.'), std::string::npos);
}

TEST(ConsoleText, ResultLines) {
    EXPECT_EQ(result_line(true, "https://x/f/1"), "      [OK] https://x/f/1\n");
    EXPECT_EQ(result_line(false, ""), "      [NG] \n");
}

TEST(ConsoleText, SummaryTakesOneOfTwoForms) {
    const std::string rule = "--------------------------------------\n";
    // Without failures the short form is used; with a failure the long one, even when nothing
    // succeeded. Neither ends with the closing rule, which leaves room for the clipboard line
    // before it.
    EXPECT_EQ(summary(1, 0, 1), rule + "  Done: 1/1 succeeded\n");
    EXPECT_EQ(summary(2, 1, 3), rule + "  Done: 2 succeeded  1 failed  (total 3)\n");
    EXPECT_EQ(summary(0, 2, 2), rule + "  Done: 0 succeeded  2 failed  (total 2)\n");
    EXPECT_EQ(closing_rule(), rule + "\n");
}

TEST(ConsoleText, NotificationCarriesTheSummaryTheFailuresAndTheLastUrl) {
    const FailedUpload big{"big.iso", "File too large"};
    const FailedUpload gone{"gone.txt", "No such file or directory (os error 2)"};
    // Line feeds separate the entries of the notification, so one inside a name must be escaped or
    // it would look like another entry.
    const FailedUpload odd{"a\nb.txt", "bad\x1B[2J"};
    const FailedUpload key{"key.txt", "Unauthorized"};
    const FailedUpload pipe{"pipe", "Not a regular file"};
    const struct {
        std::size_t succeeded, failed, total;
        // At most three failures are listed and the rest are counted: five give three lines and
        // "and 2 more", four give "and 1 more", and exactly three give no such line.
        std::vector<FailedUpload> failures;
        // Without a URL its line is left out altogether; with one and `copied` false, the URL
        // stays and the clipboard line goes.
        std::optional<std::string> last_url;
        bool copied;
        // Has no line end after its last line, unlike the console's lines.
        std::string text;
    } cases[] = {
        {1, 0, 1, {}, "https://x/f/1", true, "Done: 1/1 succeeded\nhttps://x/f/1\nLast URL copied to clipboard"},
        {2,
         1,
         3,
         {big},
         "https://x/f/3",
         false,
         "Done: 2 succeeded  1 failed  (total 3)\nbig.iso: File too large\nhttps://x/f/3"},
        {0,
         2,
         2,
         {big, gone},
         std::nullopt,
         false,
         "Done: 0 succeeded  2 failed  (total 2)\nbig.iso: File too large\n"
         "gone.txt: No such file or directory (os error 2)"},
        {1,
         3,
         4,
         {big, odd, gone},
         "https://x/f/4",
         true,
         "Done: 1 succeeded  3 failed  (total 4)\nbig.iso: File too large\na\\x0Ab.txt: bad\\x1B[2J\n"
         "gone.txt: No such file or directory (os error 2)\nhttps://x/f/4\nLast URL copied to clipboard"},
        {0,
         5,
         5,
         {big, gone, key, pipe, big},
         std::nullopt,
         false,
         "Done: 0 succeeded  5 failed  (total 5)\nbig.iso: File too large\n"
         "gone.txt: No such file or directory (os error 2)\nkey.txt: Unauthorized\nand 2 more"},
        {0,
         4,
         4,
         {big, gone, key, pipe},
         std::nullopt,
         false,
         "Done: 0 succeeded  4 failed  (total 4)\nbig.iso: File too large\n"
         "gone.txt: No such file or directory (os error 2)\nkey.txt: Unauthorized\nand 1 more"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(notification_text(c.succeeded, c.failed, c.total, c.failures, c.last_url, c.copied), c.text);
    }
}

// What a --capture run says when no picture came: the desktop's portal's answers, a picture over the cap by its
// name, and the system's reason with its controls shown escaped.
TEST(ConsoleText, ACaptureNotTakenIsSaid) {
    const struct {
        platform::CaptureFailure failure;
        // Empty where the line is fixed by the kind of failure; `failed` is the case that carries
        // a reason to show.
        std::string message;
        std::string line;
    } cases[] = {
        {platform::CaptureFailure::cancelled, "", "Capture cancelled"},
        {platform::CaptureFailure::refused, "", "The desktop refused to take the screenshot"},
        {platform::CaptureFailure::no_portal, "", "This desktop offers no screenshot portal"},
        {platform::CaptureFailure::no_screen, "", "No screen to capture"},
        {platform::CaptureFailure::too_large, "",
         "Screenshot too large: screenshot-20250102-030405.png is over 1024 MB"},
        {platform::CaptureFailure::failed, "no window is active\x1B[2J", "Capture failed: no window is active\\x1B[2J"},
    };
    for (const auto& c : cases) {
        platform::Capture capture = platform::capture_failure(c.failure, c.message);
        // Set for every case, although the too_large line is the one that shows it; the others
        // thereby check that the name is not added to them.
        capture.name = "screenshot-20250102-030405.png";
        // The expected "1024 MB" comes from this cap, so changing the constant means changing that
        // text.
        EXPECT_EQ(capture_failure_line(capture, platform::DEFAULT_PASTE_CAP), c.line);
    }
}

}  // namespace
}  // namespace zanfer::console
