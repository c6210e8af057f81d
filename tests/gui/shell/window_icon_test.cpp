// The window icon built into the executable decodes at start, and a broken image reports the decoder's reason.
#include "gui/shell/window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

namespace zanfer::gui {
namespace {

TEST(WindowIcon, EmbeddedImageIsASquareRgbaIconWithTransparentCorners) {
    WindowIcon icon;
    std::string error;
    ASSERT_TRUE(load_window_icon(icon, error)) << error;
    EXPECT_EQ(icon.width, 458);
    EXPECT_EQ(icon.height, 458);
    ASSERT_EQ(icon.rgba.size(), std::size_t{458} * 458 * 4);
    const auto alpha = [&](std::size_t x, std::size_t y) { return icon.rgba[(y * 458 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);  // outside the rounded square
    EXPECT_EQ(alpha(457, 457), 0);
    EXPECT_EQ(alpha(229, 229), 255);
}

TEST(WindowIcon, BrokenImageFailsWithTheDecodersReason) {
    // A PNG signature followed by nothing that makes an image.
    const std::array<unsigned char, 12> truncated = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    WindowIcon icon;
    std::string error;
    EXPECT_FALSE(decode_icon(truncated.data(), truncated.size(), icon, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(icon.rgba.empty());
}

TEST(WindowIcon, ResizedToSystemSizesKeepsTheShapeAndColours) {
    WindowIcon icon;
    std::string error;
    ASSERT_TRUE(load_window_icon(icon, error)) << error;
    for (const int side : {16, 32, 48}) {
        const WindowIcon sized = resized_icon(icon, side);
        ASSERT_EQ(sized.width, side);
        ASSERT_EQ(sized.height, side);
        ASSERT_EQ(sized.rgba.size(), static_cast<std::size_t>(side * side * 4));
        const auto pixel = [&](const WindowIcon& image, int x, int y) {
            return &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(x)) *
                               4];
        };
        EXPECT_EQ(pixel(sized, 0, 0)[3], 0) << side;
        EXPECT_EQ(pixel(sized, side / 2, side / 2)[3], 255) << side;
        // The middle keeps its colour: transparent pixels around it do not darken what is opaque.
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(pixel(sized, side / 2, side / 2)[channel], pixel(icon, 229, 229)[channel], 24) << side;
        }
    }
}

TEST(WindowIcon, ResizeLeavesAnEmptyIconOrANonPositiveSideAlone) {
    WindowIcon icon;
    std::string error;
    ASSERT_TRUE(load_window_icon(icon, error)) << error;
    EXPECT_EQ(resized_icon(icon, 0).width, 458);
    EXPECT_TRUE(resized_icon(WindowIcon{}, 32).rgba.empty());
}

}  // namespace
}  // namespace zanfer::gui
