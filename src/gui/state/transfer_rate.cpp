/*
 * Turns timed progress readings into a speed, a remaining time and their text. Readings go into a
 * short deque plus a separate newest one; a lookup in the deque gives the count at a past moment,
 * and the estimate divides the difference of two lookups by the span between them. Finishing stops
 * the estimate and makes the average available, which uses the newest reading instead of the
 * deque. Nothing here locks, so a caller that shares an object between threads guards it.
 */
#include "gui/state/transfer_rate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace zanfer::gui {

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TransferRate::start(double now) {
    start_ = now;
    end_.reset();
    samples_.clear();
    latest_ = {now, 0.0};
}

void TransferRate::sample(double now, double sent) {
    if (!start_) {
        start(now);
    }
    // start() also clears the end, so a body that starts over after finish() counts as running
    // again.
    if (sent < latest_.sent) {
        start(now);
    }
    // Set even when the sample is too close to be kept, so average() divides the final count
    // although the deque may lag behind it.
    latest_ = {now, sent};
    if (samples_.empty() || now - samples_.back().at >= SPACING) {
        samples_.push_back(latest_);
    }
    // What the window can still reach back to, and one sample before it.
    while (samples_.size() > 2 && samples_[1].at < now - WINDOW - 2.0 * STEP) {
        // The front goes only when its successor is older than the cut as well, so a lookup at the
        // cut still finds a value instead of 0.
        samples_.pop_front();
    }
}

void TransferRate::finish(double now) {
    if (start_ && !end_) {
        end_ = now;
    }
}

double TransferRate::sent_at(double when) const {
    if (!start_ || when <= *start_) {
        return 0.0;
    }
    // The last sample kept by then: later ones would make the figure move within a step.
    const auto after = std::upper_bound(samples_.begin(), samples_.end(), when,
                                        [](double at, const Sample& sample) { return at < sample.at; });
    return after == samples_.begin() ? 0.0 : std::prev(after)->sent;
}

double TransferRate::sent_between(double from, double to) const { return std::max(0.0, sent_at(to) - sent_at(from)); }

double TransferRate::step_of(double now) { return std::floor(now / STEP) * STEP; }

std::optional<RateEstimate> TransferRate::estimate(double now) const {
    if (!start_ || end_) {
        return std::nullopt;
    }
    const double at = step_of(now);
    // Measured from the step, not from `now`: started at 10.3 and asked at 11.4, the step is 11.0
    // and 0.7 s is still too short.
    const double running = at - *start_;
    if (running < FIRST) {
        return std::nullopt;
    }
    const double span = std::min(WINDOW, running);
    const double per_second = sent_between(at - span, at) / span;
    if (per_second <= 0.0) {
        return std::nullopt;
    }
    return RateEstimate{per_second, std::max(0.0, 1.0 - sent_at(at)) / per_second};
}

std::optional<double> TransferRate::average() const {
    if (!start_ || !end_ || *end_ <= *start_) {
        return std::nullopt;
    }
    return latest_.sent / (*end_ - *start_);
}

std::string rate_text(double bytes_per_second, std::optional<double> seconds_left) {
    constexpr double KIB = 1024.0;
    std::array<char, 64> text{};
    if (bytes_per_second < KIB) {
        std::snprintf(text.data(), text.size(), "%.0f B/s", bytes_per_second);
    } else if (bytes_per_second < KIB * KIB) {
        std::snprintf(text.data(), text.size(), "%.1f KB/s", bytes_per_second / KIB);
    } else if (bytes_per_second < KIB * KIB * KIB) {
        std::snprintf(text.data(), text.size(), "%.1f MB/s", bytes_per_second / (KIB * KIB));
    } else {
        std::snprintf(text.data(), text.size(), "%.1f GB/s", bytes_per_second / (KIB * KIB * KIB));
    }
    std::string out = text.data();
    if (seconds_left) {
        // Capped before the cast, at 99:59:59, and rounded up before the split, so 59.2 s reads
        // 1:00 and not 0:60.
        const auto total = static_cast<long long>(std::ceil(std::min(*seconds_left, 360000.0 - 1.0)));
        const long long hours = total / 3600;
        const long long minutes = (total / 60) % 60;
        const long long seconds = total % 60;
        if (hours > 0) {
            std::snprintf(text.data(), text.size(), " ・ 残り %lld:%02lld:%02lld", hours, minutes, seconds);
        } else {
            std::snprintf(text.data(), text.size(), " ・ 残り %lld:%02lld", minutes, seconds);
        }
        out += text.data();
    }
    return out;
}

}  // namespace zanfer::gui
