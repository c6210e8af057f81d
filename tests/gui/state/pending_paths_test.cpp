// The paths of long drops waiting for their rows: taken a slice at a time, oldest drop first, each in its order and
// with its own fields.
#include "gui/state/pending_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zanfer::gui {
namespace {

TEST(PendingPaths, AQuarterMillionPathsAreTakenSliceBySliceInDropOrder) {
    constexpr std::size_t LONG = 250'000;
    std::vector<std::filesystem::path> long_drop;
    for (std::size_t i = 0; i < LONG; ++i) {
        long_drop.emplace_back("/drop/" + std::to_string(i));
    }
    PendingPaths pending;
    pending.add(std::move(long_drop), DropFields{"long", "pw-long", nullptr});
    pending.add({}, DropFields{"empty", "", nullptr});  // holds nothing, takes no turn
    pending.add({"/later/0", "/later/1"}, DropFields{"later", "pw-later", nullptr});
    EXPECT_EQ(pending.size(), LONG + 2);

    std::vector<std::string> taken;
    std::vector<std::string> comments;
    std::vector<std::size_t> slices;
    while (!pending.empty()) {
        const std::size_t before = pending.size();
        slices.push_back(pending.take(UPLOAD_ROWS_PER_FRAME, [&](std::filesystem::path path, const DropFields& fields) {
            taken.push_back(path.string());
            comments.push_back(fields.comment + "/" + fields.download_password);
        }));
        EXPECT_EQ(pending.size(), before - slices.back());
    }

    // Full slices, the two drops' paths running on from one into the next, and what is left in the last.
    ASSERT_EQ(slices.size(), (LONG + 2 + UPLOAD_ROWS_PER_FRAME - 1) / UPLOAD_ROWS_PER_FRAME);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i], std::min(UPLOAD_ROWS_PER_FRAME, LONG + 2 - i * UPLOAD_ROWS_PER_FRAME)) << i;
    }
    ASSERT_EQ(taken.size(), LONG + 2);
    for (std::size_t i = 0; i < LONG; ++i) {
        ASSERT_EQ(taken[i], "/drop/" + std::to_string(i));
        ASSERT_EQ(comments[i], "long/pw-long");
    }
    EXPECT_EQ(taken[LONG], "/later/0");
    EXPECT_EQ(taken[LONG + 1], "/later/1");
    EXPECT_EQ(comments[LONG + 1], "later/pw-later");
    EXPECT_EQ(pending.take(UPLOAD_ROWS_PER_FRAME, [](std::filesystem::path, const DropFields&) { FAIL(); }), 0U);
}

}  // namespace
}  // namespace zanfer::gui
