// When a row's button counts as having just appeared under the pointer, and which presses it then ignores.
#include "gui/views/button_arrival.h"

#include <gtest/gtest.h>

#include <optional>

namespace zanfer::gui {
namespace {

// Checks two rules that share one timestamp: sight_button decides whether a button keeps its
// earlier `since` or starts afresh, and takes_press measures a pointer press against that `since`.
// Both tests walk a table of cases and pass times and frame numbers in as plain values, so neither
// a window nor a clock is involved.
constexpr std::uint32_t CANCEL = 1;
constexpr std::uint32_t RETRY = 2;

TEST(ButtonArrival, OnlyTheSameButtonUnmovedFromTheFrameBeforeKeepsItsTime) {
    const ButtonSighting before{CANCEL, 900.0F, 300.0F, 41, 10.0};
    const struct {
        const char* what;
        std::optional<ButtonSighting> last;
        std::uint32_t which;
        float x;
        float y;
        int frame;
        // Every case is sighted at 12.0, so 10.0 here means the earlier time was kept and 12.0
        // that it restarted.
        double since;
    } cases[] = {
        {"drawn for the first time", std::nullopt, CANCEL, 900.0F, 300.0F, 42, 12.0},
        {"drawn again where it stood", before, CANCEL, 900.0F, 300.0F, 42, 10.0},
        {"another button in its place", before, RETRY, 900.0F, 300.0F, 42, 12.0},
        {"pushed down by a new row", before, CANCEL, 900.0F, 340.0F, 42, 12.0},
        {"moved by a fraction of a pixel", before, CANCEL, 900.5F, 300.0F, 42, 12.0},
        {"back after frames out of view", before, CANCEL, 900.0F, 300.0F, 45, 12.0},
    };
    for (const auto& c : cases) {
        const ButtonSighting seen = sight_button(c.last, c.which, c.x, c.y, c.frame, 12.0);
        EXPECT_EQ(seen.since, c.since) << c.what;
        // Frame and button are the current ones even when the time is kept, so the next sighting
        // compares with this one.
        EXPECT_EQ(seen.frame, c.frame) << c.what;
        EXPECT_EQ(seen.which, c.which) << c.what;
    }
}

TEST(ButtonArrival, APointerPressCountsOnlyOnceTheButtonStoodStillForTheDoubleClickTime) {
    const ButtonSighting retry{RETRY, 900.0F, 300.0F, 42, 10.0};
    const struct {
        const char* what;
        // Empty when no pointer press is behind the activation, in which case no waiting time
        // applies.
        std::optional<double> pressed_at;
        bool counts;
    } cases[] = {
        {"the second click of a double click", 10.1, false},
        {"pressed just before the time is up", 10.299, false},
        {"pressed as the time is up", 10.3, true},
        {"pressed later", 12.0, true},
        {"pressed before it appeared (held down since)", 9.9, false},
        {"the keyboard", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // With `since` 10.0 and a wait of 0.3, presses count from 10.3 inclusive.
        EXPECT_EQ(takes_press(retry, c.pressed_at, 0.3), c.counts) << c.what;
    }
}

}  // namespace
}  // namespace zanfer::gui
