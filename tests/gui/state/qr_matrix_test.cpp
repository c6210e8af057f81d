#include "gui/state/qr_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zanfer::gui {
namespace {

// A finder pattern's 7 × 7 modules with its top-left corner at (left, top): a dark ring, a light ring, a dark
// 3 × 3 centre.
bool finder_at(const QrMatrix& matrix, int left, int top) {
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
            if (matrix.at(left + x, top + y) != (ring != 2)) {
                return false;
            }
        }
    }
    return true;
}

TEST(QrMatrix, AUrlBecomesASquareCodeWithItsThreeFinderPatterns) {
    const auto matrix = qr_matrix("https://files.example.com/f/a1b2c3d4e5");
    ASSERT_TRUE(matrix.has_value());
    // A version v code is 17 + 4 v modules wide; 38 bytes at level M take version 3.
    EXPECT_EQ(matrix->size, 29);
    EXPECT_EQ(matrix->dark.size(), 29U * 29U);
    EXPECT_TRUE(finder_at(*matrix, 0, 0));
    EXPECT_TRUE(finder_at(*matrix, matrix->size - 7, 0));
    EXPECT_TRUE(finder_at(*matrix, 0, matrix->size - 7));
    EXPECT_FALSE(finder_at(*matrix, matrix->size - 7, matrix->size - 7));
    EXPECT_FALSE(matrix->at(-1, 0)) << "outside the code is light (the quiet zone)";
    EXPECT_FALSE(matrix->at(0, matrix->size));
}

TEST(QrMatrix, LongerTextsTakeLargerVersionsUpToTheLimit) {
    const auto short_code = qr_matrix("https://a.example/f/1");
    const auto long_code = qr_matrix("https://files.example.com/f/" + std::string(200, 'x'));
    ASSERT_TRUE(short_code && long_code);
    EXPECT_LT(short_code->size, long_code->size);
    EXPECT_EQ((long_code->size - 17) % 4, 0);
    EXPECT_EQ(qr_matrix(std::string(3000, 'x')), std::nullopt) << "more than a version 40 code holds";
}

}  // namespace
}  // namespace zanfer::gui
