// The console face's clipboard helper with the real xclip on a virtual display of its own: it serves the URL in
// the background, after the run, so it must hold none of the run's output open and must outlive the run's
// process group, which the hang-up of a closing terminal ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings.h"
#include "support/command_output.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;

TEST(ConsoleClipboard, APipedRunEndsAtItsSummaryAndTheUrlOutlivesItsProcessGroup) {
    test_support::TestService service;
    TempDir dir;
    const auto executable = dir / "zanfer-uploader";
    fs::copy_file(ZANFER_UPLOADER_PATH, executable);
    ASSERT_EQ(Settings({service.domain(), ""}).save_to(dir / std::string(SETTINGS_FILE_NAME)), std::nullopt);
    const auto file = dir.write("notes.txt", "0123456789");

    // The output is a pipe its reader drains to the end; once the run is over its process group gets SIGHUP,
    // then the clipboard is read (run_console.py --clipboard).
    const auto run = run_command("python3 " + shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " --pipe --clipboard " +
                                 shell_quoted((dir / "clipboard").string()) + " --env " +
                                 shell_quoted("SSL_CERT_FILE=" + service.ca_path().string()) +
                                 " --env PATH=/usr/bin:/bin --cwd " + shell_quoted(dir.path().string()) + " -- " +
                                 shell_quoted(executable.string()) + " " + shell_quoted(file.string()));

    EXPECT_EQ(run.status, 0) << "96: the output stayed open after the run had ended";
    ASSERT_EQ(service.files().size(), 1U);
    const std::string url = "https://" + service.domain() + "/f/" + service.files().at(0).id;
    EXPECT_TRUE(
        run.output.ends_with("  Done: 1/1 succeeded\n  Last URL copied to clipboard\n"
                             "--------------------------------------\n\n"))
        << run.output;
    EXPECT_EQ(dir.read("clipboard"), url);
}

}  // namespace
}  // namespace zanfer
