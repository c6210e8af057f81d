// The open-file limit raised at start: a soft limit below the hard one goes up to it.
#include "platform/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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

}  // namespace
}  // namespace zanfer::platform
