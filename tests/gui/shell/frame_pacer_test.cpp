#include "gui/shell/frame_pacer.h"

#include <gtest/gtest.h>

#include <optional>

namespace zanfer::gui {
namespace {

constexpr auto INTERVAL = FramePacer::ANIMATION_INTERVAL_MS;

// A pacer past its first frames: nothing to settle, nothing animating, last frame at t = 1000.
FramePacer settled(bool animate) {
    FramePacer pacer;
    for (int i = 0; i < FramePacer::SETTLE_FRAMES; ++i) {
        pacer.frame_started();
    }
    pacer.frame_drawn(animate, 1000);
    return pacer;
}

TEST(FramePacer, TheFirstFramesAndThoseAfterAChangeAreDueAtOnce) {
    FramePacer pacer;
    for (int i = 0; i < FramePacer::SETTLE_FRAMES; ++i) {
        EXPECT_EQ(pacer.wait_ms(0), std::uint64_t{0}) << "frame " << i;
        pacer.frame_started();
        pacer.frame_drawn(false, 0);
    }
    EXPECT_EQ(pacer.wait_ms(0), std::nullopt);
    EXPECT_FALSE(pacer.frame_due(0));

    pacer.changed();
    EXPECT_TRUE(pacer.frame_due(5));
}

// At rest the loop waits for an event and for nothing else, however long ago the last frame was.
TEST(FramePacer, AnIdleWindowWaitsForAnEventWithoutATimer) {
    const FramePacer pacer = settled(false);
    for (const std::uint64_t now : {std::uint64_t{1000}, 1000 + 10 * INTERVAL, 1000 + 100000 * INTERVAL}) {
        EXPECT_EQ(pacer.wait_ms(now), std::nullopt) << "at " << now;
        EXPECT_FALSE(pacer.frame_due(now)) << "at " << now;
    }
}

TEST(FramePacer, AnAnimationWaitsOutTheRestOfItsInterval) {
    const FramePacer pacer = settled(true);
    struct Case {
        std::uint64_t now;
        std::uint64_t wait;
    };
    for (const Case c :
         {Case{1000, INTERVAL}, Case{1005, INTERVAL - 5}, Case{1000 + INTERVAL, 0}, Case{1000 + 3 * INTERVAL, 0}}) {
        EXPECT_EQ(pacer.wait_ms(c.now), c.wait) << "at " << c.now;
        EXPECT_EQ(pacer.frame_due(c.now), c.wait == 0) << "at " << c.now;
    }
}

}  // namespace
}  // namespace zanfer::gui
