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
    EXPECT_GE(fit.inner.x - c.frame.left, c.work_area.x);
    EXPECT_GE(fit.inner.y - c.frame.top, c.work_area.y);
    EXPECT_LE(fit.inner.x + fit.inner.width + c.frame.right, c.work_area.x + c.work_area.width);
    EXPECT_LE(fit.inner.y + fit.inner.height + c.frame.bottom, c.work_area.y + c.work_area.height);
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

}  // namespace
}  // namespace zanfer::gui
