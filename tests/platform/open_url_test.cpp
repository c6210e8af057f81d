#include "platform/process/open_url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

// The opener is not waited for, so the test waits for its record instead; the deadline only ends a broken run.
std::string wait_for_lines(const TempDir& dir, std::size_t lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = dir.read("opened");
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

class OpenUrl : public ::testing::Test {
  protected:
    void SetUp() override {
        // Appends its one argument, as it received it, to "opened".
        const auto file = dir_.write("xdg-open",
                                     "#!/bin/sh\n"
                                     "printf '%s|%s\\n' \"$#\" \"$1\" >> \"${0%/*}/opened\"\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    TempDir dir_;
    ScopedEnv path_{"PATH", dir_.path().string()};
};

TEST_F(OpenUrl, HandsWebLinksToTheOpenerAsOneArgument) {
    ASSERT_TRUE(open_url("https://up.example/f/ab12?a=1&b=$(id)`x`;x|y"));
    EXPECT_EQ(wait_for_lines(dir_, 1), "1|https://up.example/f/ab12?a=1&b=$(id)`x`;x|y\n");
    ASSERT_TRUE(open_url("HTTP://Up.Example/x"));
    EXPECT_EQ(wait_for_lines(dir_, 2), "1|https://up.example/f/ab12?a=1&b=$(id)`x`;x|y\n1|HTTP://Up.Example/x\n");
}

TEST_F(OpenUrl, RefusesEverythingButWebLinks) {
    for (const char* url :
         {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://up.example/x", "https://", "httpx://up.example",
          "-https://up.example", "https://up.example/\nx", "https://up.example/\x7f", "https://up.example/a b"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(open_url(url));
    }
    // A refused link starts nothing: the one accepted afterwards is the only record.
    ASSERT_TRUE(open_url("http://up.example/"));
    EXPECT_EQ(wait_for_lines(dir_, 1), "1|http://up.example/\n");
}

TEST(OpenUrlWithoutOpener, ReportsFailure) {
    TempDir empty;
    const ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(open_url("https://up.example/f/ab12"));
}

}  // namespace
}  // namespace zanfer::platform
