// The window's sizes set anew for another display scale, as when the window moves to a monitor of another one.
#include "gui/display_scale.h"

#include <gtest/gtest.h>

#include "gui/fonts/points.h"
#include "gui/support/ui_driver.h"
#include "imgui.h"

namespace zanfer::gui {
namespace {

TEST(DisplayScale, SizesFollowTheLatestScaleFromTheSizesAtOne) {
    test_support::UiDriver driver;
    const ImGuiStyle defaults;

    apply_display_scale(2.0F);
    EXPECT_EQ(ImGui::GetStyle().FramePadding.x, 2 * defaults.FramePadding.x);
    EXPECT_EQ(ImGui::GetStyle().FrameBorderSize, 2 * defaults.FrameBorderSize);
    EXPECT_EQ(points(260), 520);

    // 1.25 then back to 1: each step starts from the sizes at 1, so no rounding piles up.
    apply_display_scale(1.25F);
    apply_display_scale(1.0F);
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.WindowPadding.x, defaults.WindowPadding.x);
    EXPECT_EQ(style.FramePadding.y, defaults.FramePadding.y);
    EXPECT_EQ(style.ItemSpacing.y, defaults.ItemSpacing.y);
    EXPECT_EQ(style.ScrollbarSize, defaults.ScrollbarSize);
    EXPECT_EQ(style.WindowBorderSize, defaults.WindowBorderSize);
    EXPECT_EQ(points(260), 260);
}

}  // namespace
}  // namespace zanfer::gui
