// Speed and time left from (time, fraction sent) samples: averaged over the last seconds, holding still within a
// half-second step, silent at the start and while nothing moves, starting over with a body sent again; a batch's
// as its rows' added up; and the text they are shown in.
#include "gui/state/transfer_rate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/state/upload_batch.h"
#include "gui/state/upload_entry.h"

namespace zanfer::gui {
namespace transfer_rate_cases {
namespace {

// Times in eighths of a second, which doubles hold exactly.
constexpr double TICK = 0.125;

// From `from` to `to` seconds, a sample every tick going at `per_second` of the whole, starting at `sent`.
double feed(TransferRate& rate, double from, double to, double per_second, double sent) {
    for (double at = from + TICK; at <= to; at += TICK) {
        sent += per_second * TICK;
        rate.sample(at, sent);
    }
    return sent;
}

TEST(TransferRate, AveragesOverTheLastSecondsAndTellsTheTimeLeft) {
    TransferRate rate;
    rate.start(0.0);
    feed(rate, 0.0, 4.0, 0.1, 0.0);
    const auto estimate = rate.estimate(4.0);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(estimate->per_second, 0.1, 1e-9);
    EXPECT_NEAR(estimate->seconds_left, 6.0, 1e-6);
}

TEST(TransferRate, SaysNothingInItsFirstSecondNorWhileNothingMoves) {
    TransferRate rate;
    rate.start(10.0);
    const double sent = feed(rate, 10.0, 10.875, 0.1, 0.0);
    EXPECT_FALSE(rate.estimate(10.9));
    EXPECT_TRUE(rate.estimate(11.0));
    // A pause is smoothed over: a second later the speed is lower, not gone.
    rate.sample(11.0, sent);
    const auto paused = rate.estimate(12.0);
    ASSERT_TRUE(paused);
    EXPECT_LT(paused->per_second, 0.1);
    EXPECT_FALSE(rate.estimate(15.0));
}

TEST(TransferRate, HoldsStillWithinAStep) {
    TransferRate rate;
    rate.start(0.0);
    const double sent = feed(rate, 0.0, 3.0, 0.1, 0.0);
    const auto at_step = rate.estimate(3.0);
    // A burst within the step does not show until the next one.
    rate.sample(3.25, sent + 0.3);
    const auto later = rate.estimate(3.375);
    ASSERT_TRUE(at_step && later);
    EXPECT_EQ(at_step->per_second, later->per_second);
    EXPECT_EQ(at_step->seconds_left, later->seconds_left);
    EXPECT_GT(rate.estimate(3.5)->per_second, at_step->per_second);
}

TEST(TransferRate, ABodySentAgainStartsTheSpeedOver) {
    TransferRate rate;
    rate.start(0.0);
    feed(rate, 0.0, 3.0, 0.2, 0.0);
    rate.sample(3.0, 0.0);
    EXPECT_FALSE(rate.estimate(3.5));
    feed(rate, 3.0, 5.0, 0.05, 0.0);
    ASSERT_TRUE(rate.estimate(5.0));
    EXPECT_NEAR(rate.estimate(5.0)->per_second, 0.05, 1e-9);
}

TEST(TransferRate, AFinishedUploadKeepsItsAverageFromStartToAnswer) {
    TransferRate rate;
    rate.start(0.0);
    EXPECT_FALSE(rate.average());
    feed(rate, 0.0, 8.0, 0.125, 0.0);
    rate.finish(10.0);
    ASSERT_TRUE(rate.average());
    EXPECT_NEAR(*rate.average(), 0.1, 1e-9);
    EXPECT_FALSE(rate.estimate(10.0));
}

TEST(TransferRate, ABatchsSpeedIsItsRowsAddedUp) {
    UploadBatch batch;
    auto fast = std::make_shared<UploadEntry>("fast");
    auto slow = std::make_shared<UploadEntry>("slow");
    auto waiting = std::make_shared<UploadEntry>("waiting");
    const double now = 1000.0;
    fast->rate.start(now - 4.0);
    feed(fast->rate, now - 4.0, now, 0.1, 0.0);  // 10 MB of 100 MB a second; 40 % sent
    slow->rate.start(now - 2.0);
    feed(slow->rate, now - 2.0, now, 0.25, 0.0);  // 1 MB of 4 MB a second; 50 % sent
    auto done = std::make_shared<UploadEntry>("done");
    done->rate.start(now - 3.0);
    feed(done->rate, now - 3.0, now - 1.0, 0.5, 0.0);  // 1 MB of 2 MB a second, ended a second ago
    batch.add(fast, 100'000'000);
    batch.add(slow, 4'000'000);
    batch.add(waiting, 11'000'000);
    batch.add(done, 2'000'000);
    batch.ended(*done, now - 1.0);
    const auto rate = batch.rate(now, {fast, slow});
    ASSERT_TRUE(rate);
    // Over the last three seconds: 30 MB of the fast one, 2 MB of the slow one and the 2 MB of the one that ended.
    EXPECT_NEAR(rate->per_second, 34e6 / 3.0, 1.0);
    EXPECT_NEAR(rate->seconds_left, (60e6 + 2e6 + 11e6) / (34e6 / 3.0), 1e-3);
}

TEST(RateText, SpeedInTheSizesUnitsAndTimeLeftRoundedUp) {
    EXPECT_EQ(rate_text(512.0, std::nullopt), "512 B/s");
    EXPECT_EQ(rate_text(1536.0, std::nullopt), "1.5 KB/s");
    EXPECT_EQ(rate_text(12.3 * 1024 * 1024, 42.0), "12.3 MB/s ・ 残り 0:42");
    EXPECT_EQ(rate_text(12.3 * 1024 * 1024, 41.2), "12.3 MB/s ・ 残り 0:42");
    EXPECT_EQ(rate_text(2.0 * 1024 * 1024 * 1024, 0.0), "2.0 GB/s ・ 残り 0:00");
    EXPECT_EQ(rate_text(100.0, 3725.0), "100 B/s ・ 残り 1:02:05");
    EXPECT_EQ(rate_text(1.0, 1e12), "1 B/s ・ 残り 99:59:59");
}

}  // namespace
}  // namespace transfer_rate_cases
}  // namespace zanfer::gui
