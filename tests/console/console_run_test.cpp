/*
 * Drives whole upload runs through run_with and compares the printed text, the clipboard and the
 * outcome with exact values. The upload, output, clipboard, console and key callbacks are lambdas
 * that record into one FakeWorld, so a test fills in the answers, runs, and then reads the records
 * back. The files live in a temporary directory, and answers are looked up by bare file name,
 * without the folder. Text is appended in call order, so comparing the whole output also checks
 * the order of the steps.
 */
#include "console/console_run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/console_layout.h"
#include "support/temp_dir.h"

namespace zanfer::console {
namespace {

// Scripted world for one run: answers per file name, fractions to report, and everything the run did.
struct FakeWorld {
    // Needs an entry for each file a run uploads: the lookup uses at(), which throws for a name
    // without one. Two paths with the same file name would share an answer.
    std::map<std::string, api::ApiResult<std::string>> answers;
    // Reported in order for every upload before its answer is returned; when empty, progress is
    // never called.
    std::vector<double> fractions;
    bool has_terminal = true;
    // The answer of the copy callback, given after the URL is recorded, so a refused copy still
    // appears in `clipboard`.
    bool clipboard_works = true;

    std::string output;
    std::vector<std::string> uploaded;
    std::vector<std::string> clipboard;
    int key_waits = 0;

    // The lambdas hold a pointer to this object, so it must outlive the services and stay where it
    // is.
    RunServices services() {
        RunServices s;
        s.upload = [this](const std::filesystem::path& path, const api::ProgressCallback& progress) {
            uploaded.push_back(path.filename().string());
            for (const double f : fractions) {
                progress(f);
            }
            return answers.at(path.filename().string());
        };
        s.write = [this](std::string_view text) { output += text; };
        s.copy_to_clipboard = [this](const std::string& url) {
            clipboard.push_back(url);
            return clipboard_works;
        };
        // True stands for a console opened for this run, hence the negation; it is what leads to
        // the closing prompt.
        s.open_own_console = [this] { return !has_terminal; };
        s.prompt_for_key = [this](std::string_view prompt) {
            output += prompt;
            // Marks in the output where the wait fell, so a test can check that nothing is printed
            // after it.
            output += "<key>\n";
            ++key_waits;
        };
        return s;
    }
};

const std::string BANNER =
    "======================================\n"
    "  Zanfer Uploader\n"
    "======================================\n"
    "\n"
    "  Domain : up.example\n"
    "  Mode   : Guest (no API key)\n"
    "\n";

class ConsoleRun : public ::testing::Test {
  protected:
    TempDir dir;
    FakeWorld world;
    Settings guest{"up.example", ""};
};

TEST_F(ConsoleRun, OneFileWithProgressEndsWithClipboardLine) {
    // 2000 / 1024 is 1.95, shown as 2.0 KB.
    const auto file = dir.write("a.txt", std::string(2000, 'x'));
    world.answers.emplace("a.txt", std::string("https://up.example/f/1"));
    world.fractions = {0.5, 1.0};

    run_with({file}, guest, world.services());

    // Half of the 25 cells is 12.5, drawn as 12. Each redraw starts with a carriage return and has
    // no line end, so a separate newline closes the bar before the result.
    EXPECT_EQ(world.output, BANNER +
                                "[1/1] a.txt  (2.0 KB)\n"
                                "\r      [############.............]  50%  "
                                "\r      [#########################] 100%  "
                                "\n"
                                "      [OK] https://up.example/f/1\n"
                                "\n" +
                                RULE + "  Done: 1/1 succeeded\n" + "  Last URL copied to clipboard\n" + RULE + "\n");
    EXPECT_EQ(world.clipboard, std::vector<std::string>{"https://up.example/f/1"});
    EXPECT_EQ(world.key_waits, 0);
}

TEST_F(ConsoleRun, FailureInTheMiddleKeepsGoingAndCopiesTheLastSuccess) {
    const auto a = dir.write("a", "1");
    const auto b = dir.write("b", "2");
    const auto c = dir.write("c", "3");
    world.answers.emplace("a", std::string("https://u/1"));
    world.answers.emplace("b", api::Failure{"File too large"});
    world.answers.emplace("c", std::string("https://u/3"));
    world.clipboard_works = false;

    const RunOutcome outcome = run_with({a, b, c}, guest, world.services());

    EXPECT_EQ(world.uploaded, (std::vector<std::string>{"a", "b", "c"}));
    // No fractions are reported here, yet the newline that closes the bar is still written, which
    // leaves the empty line after each file line.
    EXPECT_EQ(world.output, BANNER +
                                "[1/3] a  (1 B)\n\n      [OK] https://u/1\n\n"
                                "[2/3] b  (1 B)\n\n      [NG] File too large\n\n"
                                "[3/3] c  (1 B)\n\n      [OK] https://u/3\n\n" +
                                RULE + "  Done: 2 succeeded  1 failed  (total 3)\n" + RULE + "\n");
    EXPECT_EQ(world.clipboard, std::vector<std::string>{"https://u/3"});
    EXPECT_EQ(outcome.succeeded, 2U);
    EXPECT_EQ(outcome.failed, 1U);
    ASSERT_EQ(outcome.failures.size(), 1U);
    EXPECT_EQ(outcome.failures[0].name, "b");
    EXPECT_EQ(outcome.failures[0].message, "File too large");
    EXPECT_EQ(outcome.last_url, "https://u/3");
    EXPECT_FALSE(outcome.copied);
}

TEST_F(ConsoleRun, AllFailedSkipsClipboard) {
    // Never created: its size shows as 0 B and the upload is still attempted, so the error comes
    // from the upload's answer.
    const auto a = dir / "gone";
    const auto b = dir.write("b", "");
    world.answers.emplace("gone", api::Failure{"No such file or directory (os error 2)"});
    world.answers.emplace("b", api::Failure{""});

    run_with({a, b}, Settings{"up.example", "key"}, world.services());

    EXPECT_NE(world.output.find("  Mode   : Authenticated\n"), std::string::npos);
    EXPECT_NE(world.output.find("[1/2] gone  (0 B)\n\n      [NG] No such file or directory (os error 2)\n\n"),
              std::string::npos);
    EXPECT_NE(world.output.find("[2/2] b  (0 B)\n\n      [NG] \n\n"), std::string::npos);
    EXPECT_TRUE(world.clipboard.empty());
    // The closing rule follows the counts directly, so no clipboard line may stand between them.
    EXPECT_TRUE(world.output.ends_with(RULE + "  Done: 0 succeeded  2 failed  (total 2)\n" + RULE + "\n"));
}

TEST_F(ConsoleRun, OwnConsoleEndsWithPromptAndKeyWait) {
    const auto a = dir.write("a", "1");
    world.answers.emplace("a", std::string("https://u/1"));
    world.has_terminal = false;

    run_with({a}, guest, world.services());

    EXPECT_EQ(world.key_waits, 1);
    EXPECT_TRUE(world.output.ends_with(RULE + "\n  Press any key to exit...<key>\n"));
}

// The prompt goes where the key is awaited, not into the output: with output redirected to a file, the file holds
// no prompt while the console that waits shows it.
TEST_F(ConsoleRun, ThePromptGoesToTheKeyWaitNotToTheOutput) {
    const auto a = dir.write("a", "1");
    world.answers.emplace("a", std::string("https://u/1"));
    world.has_terminal = false;
    auto services = world.services();
    std::string prompts;
    // The default callback writes the prompt into `output` as well; a separate string is needed to
    // tell the two destinations apart.
    services.prompt_for_key = [&prompts](std::string_view prompt) { prompts += prompt; };

    run_with({a}, guest, services);

    EXPECT_TRUE(world.output.ends_with(RULE + "\n")) << world.output;
    EXPECT_EQ(world.output.find("Press any key"), std::string::npos);
    EXPECT_EQ(prompts, "  Press any key to exit...");
}

TEST_F(ConsoleRun, NamesThatAreNotUtf8AreShownWithReplacementCharacter) {
    const auto file = dir.write("bad\xff.txt", "");
    // The upload sees the raw byte, so the key keeps it; the replacement (EF BF BD, U+FFFD) is for
    // display.
    world.answers.emplace("bad\xff.txt", std::string("https://u/1"));

    run_with({file}, guest, world.services());

    EXPECT_NE(world.output.find("[1/1] bad\xEF\xBF\xBD.txt  (0 B)\n"), std::string::npos);
}

}  // namespace
}  // namespace zanfer::console
