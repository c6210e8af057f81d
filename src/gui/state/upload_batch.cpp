/*
 * Keeps running totals for a group of uploads, so its progress and speed are read without walking
 * every member. Adding and ending an upload adjust the totals, and the two queries add the partial
 * share of the uploads in flight. A group that is over must be closed before the next upload is
 * added, or that upload joins the old totals. Each entry's mutex is taken here for a brief read,
 * so callers must not already hold it.
 */
#include "gui/state/upload_batch.h"

#include <algorithm>
#include <mutex>

namespace zanfer::gui {

void UploadBatch::close_if_over() {
    if (ended_ == members_.size()) {
        members_.clear();
        ended_ = 0;
        bytes_ = 0;
        ended_bytes_ = 0;
        lately_ended_.clear();
        first_start_.reset();
    }
}

void UploadBatch::add(const SharedUploadEntry& entry, std::uint64_t size) {
    auto [member, added] = members_.try_emplace(entry.get());
    // A row sent again first takes its old size out, since the file may have changed: going from
    // 10 to 12 bytes turns a total of 100 into 90, then 102.
    if (!added) {
        bytes_ -= member->second.size;
        if (member->second.ended) {
            member->second.ended = false;
            --ended_;
            ended_bytes_ -= member->second.size;
        }
    }
    member->second.size = size;
    bytes_ += size;
}

void UploadBatch::ended(const UploadEntry& entry, double now) {
    const auto member = members_.find(&entry);
    // A second report of the same end is ignored, so `ended_` cannot pass the number of members.
    if (member == members_.end() || member->second.ended) {
        return;
    }
    member->second.ended = true;
    ++ended_;
    ended_bytes_ += member->second.size;

    // rate() looks back WINDOW from a step that lies less than STEP before its `now`, so anything
    // older than both together can no longer count.
    while (!lately_ended_.empty() && lately_ended_.front().at < now - TransferRate::WINDOW - TransferRate::STEP) {
        lately_ended_.pop_front();
    }
    // Copied, because a retry resets the row's own rate while the bytes already sent still belong
    // to the batch's speed.
    TransferRate rate;
    {
        const std::lock_guard lock(entry.mutex);
        rate = entry.rate;
    }
    if (const auto start = rate.started_at()) {
        first_start_ = first_start_ ? std::min(*first_start_, *start) : *start;
        lately_ended_.push_back({now, static_cast<double>(member->second.size), std::move(rate)});
    }
}

std::optional<BatchProgress> UploadBatch::progress(const std::vector<SharedUploadEntry>& in_flight) const {
    if (members_.size() < 2 || ended_ == members_.size()) {
        return std::nullopt;
    }
    BatchProgress batch;
    batch.total = members_.size();
    batch.ended = ended_;
    if (bytes_ > 0) {
        // With 100 bytes ended and a 300-byte upload half sent, this gives (100 + 150) / 400 =
        // 0.625.
        auto done = static_cast<double>(ended_bytes_);
        for (const auto& entry : in_flight) {
            const auto member = members_.find(entry.get());
            // An ended upload is already whole in `ended_bytes_`; adding its progress would count
            // it twice.
            if (member == members_.end() || member->second.ended) {
                continue;
            }
            const std::lock_guard lock(entry->mutex);
            done += std::clamp(entry->progress, 0.0, 1.0) * static_cast<double>(member->second.size);
        }
        batch.fraction = std::clamp(done / static_cast<double>(bytes_), 0.0, 1.0);
    } else {
        // Empty files only: each upload weighs the same.
        batch.fraction = static_cast<double>(batch.ended) / static_cast<double>(batch.total);
    }
    return batch;
}

std::optional<RateEstimate> UploadBatch::rate(double now, const std::vector<SharedUploadEntry>& in_flight) const {
    if (!progress(in_flight)) {
        return std::nullopt;
    }
    const double at = TransferRate::step_of(now);
    struct Running {
        double size = 0.0;
        TransferRate rate;
    };
    std::vector<Running> running;
    running.reserve(in_flight.size());
    std::optional<double> first_start = first_start_;
    for (const auto& entry : in_flight) {
        const auto member = members_.find(entry.get());
        if (member == members_.end() || member->second.ended) {
            continue;
        }
        Running row{static_cast<double>(member->second.size), {}};
        {
            const std::lock_guard lock(entry->mutex);
            row.rate = entry->rate;
        }
        if (const auto start = row.rate.started_at()) {
            first_start = first_start ? std::min(*first_start, *start) : *start;
        }
        running.push_back(std::move(row));
    }
    // The earliest start includes uploads that ended long ago, so the batch does not wait out
    // FIRST again with each new file.
    if (!first_start || at - *first_start < TransferRate::FIRST) {
        return std::nullopt;
    }
    const double span = std::min(TransferRate::WINDOW, at - *first_start);
    double per_span = 0.0;  // bytes sent within the span
    // Every upload that has not ended has the whole of its size left but for what it sent: those waiting too.
    auto left = static_cast<double>(bytes_ - ended_bytes_);
    for (const auto& row : running) {
        // The rates hold fractions, so each is weighted by its size: 0.3 of 1000 bytes within a 3
        // s span adds 100 bytes per second.
        per_span += row.size * row.rate.sent_between(at - span, at);
        left -= row.size * std::clamp(row.rate.sent_at(at), 0.0, 1.0);
    }
    // These add to the speed only; their bytes already left `left` through `ended_bytes_`.
    for (const auto& row : lately_ended_) {
        if (row.at >= at - span) {
            per_span += row.size * row.rate.sent_between(at - span, at);
        }
    }
    const double per_second = per_span / span;
    if (per_second <= 0.0) {
        return std::nullopt;
    }
    return RateEstimate{per_second, std::max(0.0, left) / per_second};
}

}  // namespace zanfer::gui
