// The program's own options through the real executable: alone on the command line, and when no file has their
// name, they print to standard output and end with status 0 without opening a window. Under Wine as well when
// the environment names a Windows build (ZANFER_WINDOWS_BUILD).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/temp_dir.h"
#include "support/windows_build.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;

// The executable copied into a folder of its own, run there with standard output on a pipe and no display.
CommandOutput run_program(bool windows, const std::vector<std::string>& arguments, const TempDir& dir) {
    const fs::path executable = dir / (windows ? "zanfer-uploader.exe" : "zanfer-uploader");
    if (!fs::exists(executable)) {
        fs::copy_file(windows ? fs::path(windows_build()) / "zanfer-uploader.exe" : fs::path(ZANFER_UPLOADER_PATH),
                      executable);
    }
    std::string command =
        "python3 " + shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " --pipe --cwd " + shell_quoted(dir.path().string());
    if (windows) {
        const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
        command += " --env LANG=C.UTF-8 --env PATH=/usr/local/bin:/usr/bin:/bin --env " +
                   shell_quoted(std::string("HOME=") + (home != nullptr ? home : "/root")) + " --env " +
                   shell_quoted("ZANFER_WINE_PREFIX=" + windows_build() + "/wine-prefix") + " -- " +
                   shell_quoted(ZANFER_WINE_RUN);
    } else {
        command += " --env " + shell_quoted("HOME=" + dir.path().string()) + " --";
    }
    command += " " + shell_quoted(executable.string());
    for (const auto& argument : arguments) {
        command += " " + shell_quoted(argument);
    }
    CommandOutput run = run_command(command + " 2>/dev/null");
    // A Windows program's standard output is text: its lines end in CR LF, as Windows' own tools' do.
    if (windows) {
        for (std::size_t at = 0; (at = run.output.find("\r\n", at)) != std::string::npos;) {
            run.output.erase(at, 1);
        }
    }
    return run;
}

class ProgramOptions : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam() && windows_build().empty()) {
            GTEST_SKIP() << "ZANFER_WINDOWS_BUILD names no Windows build";
        }
    }
};

TEST_P(ProgramOptions, PrintAndEndWithoutAWindow) {
    const bool windows = GetParam();
    const TempDir dir;
    const std::string version = "Zanfer Uploader " ZANFER_SHOWN_VERSION "\n";
    for (const std::string option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        const auto run = run_program(windows, {option}, dir);
        EXPECT_EQ(run.status, 0);
        if (option == "--version" || option == "-V") {
            EXPECT_EQ(run.output, version);
            continue;
        }
        EXPECT_TRUE(run.output.starts_with("Usage: zanfer-uploader [FILE...]\n")) << run.output;
        for (const char* line : {"\n  -h, --help", "\n  -V, --version", "ZanferUploader.setting",
                                 "\n       zanfer-uploader --explorer-verb FILE...\n",
                                 "\n       zanfer-uploader --capture[=screen|window|all]\n"}) {
            EXPECT_NE(run.output.find(line), std::string::npos) << line << " in:\n" << run.output;
        }
        // Where this copy's settings are: beside it, since its folder can be written.
        const std::string beside =
            windows ? "\\ZanferUploader.setting\n"
                    : "\nThis copy's settings file: " + (dir / "ZanferUploader.setting").string() + "\n";
        EXPECT_TRUE(run.output.ends_with(beside)) << run.output;
        // Where an installed copy's would be: the user's settings folder of each system.
        const std::string user_folder = windows ? "in %APPDATA%\\Zanfer Uploader\\.\n"
                                                : "in $XDG_CONFIG_HOME/zanfer-uploader/ (by default ~/.config/";
        EXPECT_NE(run.output.find(user_folder), std::string::npos) << run.output;
    }
}

// Anything else is no option: a file of that name is uploaded, and two options together open the window (which
// cannot open here, without a display).
TEST_P(ProgramOptions, AreNoOptionsWhenAFileHasTheNameOrThereIsMoreThanOne) {
    if (GetParam()) {
        GTEST_SKIP() << "the Windows console face waits for a key in a console of its own, and its window needs a "
                        "display";
    }
    const TempDir dir;
    dir.write("ZanferUploader.setting", "DOMAIN=127.0.0.1:1\nAPI_KEY=\n");
    dir.write("--help", "a file that happens to be called --help\n");
    const auto uploaded = run_program(false, {"--help"}, dir);
    EXPECT_EQ(uploaded.status, 0);
    EXPECT_NE(uploaded.output.find("[1/1] --help"), std::string::npos) << uploaded.output;
    EXPECT_EQ(uploaded.output.find("Usage:"), std::string::npos) << uploaded.output;

    const auto window = run_program(false, {"--version", "-h"}, dir);
    EXPECT_NE(window.status, 0);
    EXPECT_EQ(window.output, "");
}

// A screenshot's words: one it does not know is refused with the ones it knows, and with no screen to read (no
// display of either kind) the run says so; neither sends anything.
TEST(CaptureWords, AnUnknownModeAndNoScreenAreSaid) {
    const TempDir dir;
    dir.write("ZanferUploader.setting", "DOMAIN=127.0.0.1:1\nAPI_KEY=\n");
    const auto unknown = run_program(false, {"--capture=monitor"}, dir);
    EXPECT_EQ(unknown.status, 2 << 8);  // as pclose gives it
    EXPECT_EQ(unknown.output, "Unknown capture: use --capture, --capture=screen, --capture=window or --capture=all\n");
    for (const std::string word : {"--capture", "--capture=screen", "--capture=window", "--capture=all"}) {
        const auto run = run_program(false, {word}, dir);
        EXPECT_EQ(run.status, 1 << 8) << word;
        EXPECT_EQ(run.output, "No screen to capture\n") << word;
    }
}

// The settings file's path is outside text: a folder's name holding escape sequences shows them escaped, as the
// console shows every other outside text, and cannot clear the terminal or set its title.
TEST(ProgramOptionsHelp, ShowsTheSettingsPathWithItsControlsEscaped) {
    const TempDir dir;
    const fs::path folder = dir / "a\x1B]0;owned\x07\x1B[2J\xC2\x9B.b";
    fs::create_directory(folder);
    fs::copy_file(ZANFER_UPLOADER_PATH, folder / "zanfer-uploader");
    const auto run = run_command("python3 " + shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " --pipe --env " +
                                 shell_quoted("HOME=" + dir.path().string()) + " -- " +
                                 shell_quoted((folder / "zanfer-uploader").string()) + " --help 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.ends_with("\nThis copy's settings file: " + dir.path().string() +
                                     "/a\\x1B]0;owned\\x07\\x1B[2J\\u009B.b/ZanferUploader.setting\n"))
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Faces, ProgramOptions, ::testing::Values(false, true),
                         [](const auto& face) { return face.param ? "Windows" : "Linux"; });

}  // namespace
}  // namespace zanfer
