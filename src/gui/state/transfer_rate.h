// How fast an upload goes and how long it has left, from samples of (time, fraction sent) taken as its pieces go
// out: averaged over the last few seconds, so the figures follow the line without jumping with every piece, and
// evaluated at half-second steps, so they hold still long enough to be read.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace zanfer::gui {

// Seconds on the steady clock, as the samples take them.
double steady_seconds();

struct RateEstimate {
    double per_second = 0.0;    // of what the samples count (a fraction of the upload, or bytes)
    double seconds_left = 0.0;  // until the count reaches its total
};

class TransferRate {
  public:
    // The span the speed is averaged over, and the least time an upload runs before it has a speed at all.
    static constexpr double WINDOW = 3.0;
    static constexpr double FIRST = 1.0;
    // The steps at which the figures are evaluated.
    static constexpr double STEP = 0.5;
    // Samples closer together than this are not kept apart: a fast upload sends thousands of pieces a second.
    static constexpr double SPACING = 0.1;

    // The upload (or its retry) starts now, with nothing sent; what was sampled before goes.
    void start(double now);
    // `sent` so far, of a total of 1. Less than before means the body starts over: so does the rate.
    void sample(double now, double sent);
    // The upload's answer came: its average holds from now on.
    void finish(double now);

    bool started() const { return start_.has_value(); }
    std::optional<double> started_at() const { return start_; }
    // What was sent by `when`, as far as the kept samples tell; 0 before the start.
    double sent_at(double when) const;
    // Sent within [from, to], never less than 0.
    double sent_between(double from, double to) const;
    // The speed and time left at the last step before `now`; nothing before FIRST seconds have passed, while
    // nothing moves, or once the answer came.
    std::optional<RateEstimate> estimate(double now) const;
    // A finished upload's whole: sent over the time from its start to its answer; nothing before that.
    std::optional<double> average() const;
    // The step `now` falls in.
    static double step_of(double now);

  private:
    struct Sample {
        double at = 0.0;
        double sent = 0.0;
    };
    std::optional<double> start_;
    std::optional<double> end_;
    std::deque<Sample> samples_;  // kept, at least SPACING apart
    Sample latest_;
};

// "12.3 MB/s" (B, KB, MB, GB by powers of 1024, as the sizes are shown), then, when known, " ・ 残り 0:42"
// (minutes and seconds, hours in front from an hour on, rounded up).
std::string rate_text(double bytes_per_second, std::optional<double> seconds_left);

}  // namespace zanfer::gui
