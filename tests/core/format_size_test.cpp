/*
 * Checks format_size around its unit boundaries: plain bytes below 1024, one decimal for KB, two
 * for MB, which is still the unit at 5120 MB.
 */
#include "core/format_size.h"

#include <gtest/gtest.h>

namespace zanfer {
namespace {

TEST(FormatSize, PicksTheUnitAndDecimalsBySize) {
    // The unit is chosen before rounding: 1'048'575 bytes is 1023.999 KB, shown as 1024.0 KB.
    const struct {
        std::uint64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1'048'575, "1024.0 KB"},
        {1'048'576, "1.00 MB"},
        {200'000, "195.3 KB"},
        {5ULL * 1024 * 1024 * 1024, "5120.00 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_size(c.bytes), c.expected) << c.bytes;
    }
}

}  // namespace
}  // namespace zanfer
