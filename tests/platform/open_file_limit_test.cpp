// The open-file limit raised at start: a soft limit below the hard one goes up to it, and the programs started
// afterwards get the limit the program started with.
#include "platform/process/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/clipboard/text_out.h"
#include "platform/desktop/file_picker.h"
#include "platform/process/open_url.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

TEST(OpenFileLimit, TheSoftLimitRisesToTheHardLimit) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max <= 256) {
        GTEST_SKIP() << "the hard limit leaves no room below it";
    }
    // This process alone: every test runs in a process of its own.
    rlimit lowered = saved;
    lowered.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    const auto raised = raise_open_file_limit();

    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    EXPECT_EQ(raised, static_cast<std::uint64_t>(saved.rlim_max));
    // Raised already: nothing changes.
    EXPECT_EQ(raise_open_file_limit(), static_cast<std::uint64_t>(saved.rlim_max));
}

// The helpers each record the soft and the hard limit they were started with, then do nothing useful.
TEST(OpenFileLimit, HelpersGetTheLimitTheProgramStartedWith) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max <= 256) {
        GTEST_SKIP() << "the hard limit leaves no room below it";
    }
    // Where another test of this process raised it first, the limit it started with is the one to get back.
    std::uint64_t starting = 256;
    if (const auto recorded = starting_open_file_limit()) {
        starting = *recorded;
    } else {
        rlimit lowered = saved;
        lowered.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ASSERT_EQ(raise_open_file_limit(), static_cast<std::uint64_t>(saved.rlim_max));
    ASSERT_EQ(starting_open_file_limit(), starting);

    TempDir dir;
    const struct {
        const char* helper;
        std::function<void()> start;
    } cases[] = {
        {"xclip", [] { copy_to_clipboard("https://up.example/f/1"); }},
        {"zenity", [] { pick_files({}); }},
        {"xdg-open", [] { open_url("https://up.example/f/1"); }},
    };
    const ScopedEnv path("PATH", dir.path().string());
    const ScopedEnv display("DISPLAY", ":0");
    const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const auto& c : cases) {
        const auto file = dir.write(c.helper,
                                    "#!/bin/sh\n"
                                    "limits=\"$(ulimit -S -n) $(ulimit -H -n)\"\n"
                                    "printf '%s\\n' \"$limits\" > \"${0%/*}/limits.new\"\n"
                                    "/bin/mv \"${0%/*}/limits.new\" \"${0%/*}/limits\"\n"
                                    "exit 1\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);

        c.start();

        // The browser's opener is not waited for; the deadline only ends a broken run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(dir / "limits") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(dir.read("limits"), std::to_string(starting) + " " + std::to_string(saved.rlim_max) + "\n")
            << c.helper;
        std::filesystem::remove(dir / "limits");
        std::filesystem::remove(dir / c.helper);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace zanfer::platform
