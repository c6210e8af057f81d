// How the window's first size, minimum and place fit the screen's work area with the frame around them.
#include "gui/shell/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zanfer::gui {
namespace {

// openbox's frame: a title bar and one-pixel borders.
constexpr FrameExtents OPENBOX{1, 23, 1, 1};
constexpr ScreenRect FULL_HD{0, 0, 1920, 1080};

struct FitCase {
    const char* what;
    int width, height, min_width, min_height;
    ScreenRect work_area;
    FrameExtents frame;
    WindowFit fit;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.what; }

class FitWindow : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWindow, KeepsTheFrameInsideTheWorkArea) {
    const FitCase& c = GetParam();
    const WindowFit fit = fit_window(c.width, c.height, c.min_width, c.min_height, c.work_area, c.frame);
    EXPECT_EQ(fit, c.fit);
    // Whatever the sizes, the frame lies inside the work area and the minimum within the size.
    EXPECT_TRUE(lies_inside(fit.inner, c.frame, c.work_area));
    EXPECT_LE(fit.min_width, fit.inner.width);
    EXPECT_LE(fit.min_height, fit.inner.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitWindow,
    ::testing::Values(
        FitCase{"100 %: as wanted, centred", 1100, 640, 900, 480, FULL_HD, OPENBOX, {{410, 231, 1100, 640}, 900, 480}},
        // 1100 × 640 points at 200 %, which opened at 2200 × 1280 at −138, −56.
        FitCase{"200 % on 1920 × 1080", 2200, 1280, 1800, 960, FULL_HD, OPENBOX, {{1, 23, 1918, 1056}, 1800, 960}},
        FitCase{"a minimum that does not fit either",
                2200,
                1280,
                2000,
                1200,
                FULL_HD,
                OPENBOX,
                {{1, 23, 1918, 1056}, 1918, 1056}},
        FitCase{"a panel at the top and a task bar at the left",
                2200,
                1280,
                1800,
                960,
                {64, 32, 1856, 1048},
                OPENBOX,
                {{65, 55, 1854, 1024}, 1800, 960}},
        FitCase{"a second monitor to the left",
                1100,
                640,
                900,
                480,
                {-1280, 0, 1280, 1024},
                {8, 31, 8, 8},
                {{-1190, 203, 1100, 640}, 900, 480}},
        FitCase{"the frame not known yet", 2200, 1280, 1800, 960, FULL_HD, {}, {{0, 0, 1920, 1080}, 1800, 960}},
        FitCase{"a small screen: the minimum gives way too",
                1100,
                640,
                900,
                480,
                {0, 0, 800, 400},
                OPENBOX,
                {{1, 23, 798, 376}, 798, 376}}));

// What tells the shell a window placed without its frame must be fitted again once the frame is known.
TEST(LiesInside, EveryEdgeCounts) {
    const ScreenRect inner{1, 23, 1918, 1056};
    EXPECT_TRUE(lies_inside(inner, OPENBOX, FULL_HD));
    EXPECT_FALSE(lies_inside(inner, {2, 23, 1, 1}, FULL_HD)) << "left";
    EXPECT_FALSE(lies_inside(inner, {1, 24, 1, 1}, FULL_HD)) << "top";
    EXPECT_FALSE(lies_inside(inner, {1, 23, 2, 1}, FULL_HD)) << "right";
    EXPECT_FALSE(lies_inside(inner, {1, 23, 1, 2}, FULL_HD)) << "bottom";
    EXPECT_FALSE(lies_inside({0, 0, 1920, 1080}, OPENBOX, FULL_HD)) << "placed before the frame was known";
}

}  // namespace
}  // namespace zanfer::gui
