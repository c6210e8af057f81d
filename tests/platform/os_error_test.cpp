/*
 * Checks the wording for known errno values and the code appended to it, including a number the
 * system does not define.
 */
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zanfer::platform {
namespace {

TEST(OsError, DescribesErrnoWithItsCode) {
    EXPECT_EQ(os_error_text(ENOENT), "No such file or directory");
    EXPECT_EQ(describe_os_error(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(describe_os_error(EACCES), "Permission denied (os error 13)");
}

TEST(OsError, UnknownCodeStillGivesText) {
    const std::string text = describe_os_error(99999);
    // With an empty description the result would begin with the space before the bracket.
    EXPECT_FALSE(text.starts_with(" "));
    EXPECT_TRUE(text.ends_with(" (os error 99999)")) << text;
}

}  // namespace
}  // namespace zanfer::platform
