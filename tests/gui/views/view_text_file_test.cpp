// The file list's texts: quota line, table cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/format_size.h"
#include "gui/views/view_text.h"

namespace zanfer::gui {
namespace {

// Tables and plain calls pin the exact strings, and the bar's fill, that the view_text functions
// return, without drawing a frame. Each quota case feeds one QuotaInfo to both quota_text and
// quota_fraction, since the two treat rounding and overfull quotas differently.
struct QuotaCase {
    const char* what;
    std::uint64_t used_bytes;
    std::uint64_t max_mb;
    const char* text;
    float fraction;
};

TEST(QuotaLine, TextAndBarFill) {
    // Only the text rounds: 12.5 MB and a byte prints 13 but fills 12.5/1024. The text goes over
    // the maximum where the bar stops, as 2048/1024 = 2 becomes 1. 16777217 is 2^24 + 1, which a
    // float cannot hold, so 16777216 is printed.
    const QuotaCase cases[] = {
        {"partly used", 12 * MIB, 1024, "12 / 1024 MB", 12.0F / 1024.0F},
        {"used rounds to whole MB", 12 * MIB + MIB / 2 + 1, 1024, "13 / 1024 MB", (12.5F + 1.0F / MIB) / 1024.0F},
        {"nothing used", 0, 1024, "0 / 1024 MB", 0.0F},
        {"used above the maximum fills the bar", 2048 * MIB, 1024, "2048 / 1024 MB", 1.0F},
        {"no space, nothing used", 0, 0, "0 / 0 MB", 0.0F},
        {"no space, something used", 5 * MIB, 0, "5 / 0 MB", 1.0F},
        {"maximum beyond float's whole numbers prints rounded", 0, 16'777'217, "0 / 16777216 MB", 0.0F},
        {"large round maximum stays in plain digits", MIB, 100'000'000, "1 / 100000000 MB", 1.0F / 1e8F},
        {"digits past float's precision become zeros", 0, 1'073'741'825, "0 / 1073741800 MB", 0.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const api::QuotaInfo quota{"user", c.used_bytes, c.max_mb, 0};
        EXPECT_EQ(quota_text(quota), c.text);
        const float fraction = quota_fraction(quota);
        // A maximum of 0 would make a plain division give NaN for 0/0 and infinity for 5/0; the
        // expected fills are 0 and 1.
        EXPECT_TRUE(std::isfinite(fraction));
        EXPECT_GE(fraction, 0.0F);
        EXPECT_LE(fraction, 1.0F);
        EXPECT_FLOAT_EQ(fraction, c.fraction);
    }
}

TEST(FileTableCells, DaysCountAndQuestion) {
    EXPECT_EQ(remaining_days_text(3), "3日");
    EXPECT_EQ(remaining_days_text(-1), "-1日");
    // Zero gives an empty cell, not "0件".
    EXPECT_EQ(allowlist_count_text(0), "");
    EXPECT_EQ(allowlist_count_text(3), "3件");
    // The name goes in unchanged, even when it contains the closing quote itself.
    EXPECT_EQ(delete_question("a」b.txt"), "「a」b.txt」を削除しますか？");
}

}  // namespace
}  // namespace zanfer::gui
