#include "gui/state/upload_batch.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace zanfer::gui {

void UploadBatch::close_if_over() {
    const BatchProgress now = count();
    if (now.ended == now.total) {
        members_.clear();
    }
}

void UploadBatch::add(SharedUploadEntry entry, std::uint64_t size) {
    const auto known =
        std::find_if(members_.begin(), members_.end(), [&](const Member& member) { return member.entry == entry; });
    if (known != members_.end()) {
        known->size = size;
        return;
    }
    members_.push_back({std::move(entry), size});
}

BatchProgress UploadBatch::count() const {
    BatchProgress batch;
    batch.total = members_.size();
    double bytes = 0.0;
    double done = 0.0;
    for (const auto& member : members_) {
        double share = 1.0;
        {
            const std::lock_guard lock(member.entry->mutex);
            if (is_in_progress(*member.entry)) {
                share = std::clamp(member.entry->progress, 0.0, 1.0);
            } else {
                ++batch.ended;
            }
        }
        const auto size = static_cast<double>(member.size);
        bytes += size;
        done += share * size;
    }
    if (bytes > 0.0) {
        batch.fraction = done / bytes;
    } else if (batch.total > 0) {
        // Empty files only: each upload weighs the same.
        batch.fraction = static_cast<double>(batch.ended) / static_cast<double>(batch.total);
    }
    return batch;
}

std::optional<BatchProgress> UploadBatch::progress() const {
    if (members_.size() < 2) {
        return std::nullopt;
    }
    const BatchProgress now = count();
    if (now.ended == now.total) {
        return std::nullopt;
    }
    return now;
}

std::optional<RateEstimate> UploadBatch::rate(double now) const {
    if (!progress()) {
        return std::nullopt;
    }
    const double at = TransferRate::step_of(now);
    std::optional<double> first_start;
    double per_window = 0.0;  // bytes
    double left = 0.0;        // bytes
    struct Seen {
        std::optional<double> start;
        double size;
        bool running;
        TransferRate rate;
    };
    std::vector<Seen> seen;
    seen.reserve(members_.size());
    for (const auto& member : members_) {
        const std::lock_guard lock(member.entry->mutex);
        seen.push_back({member.entry->rate.started_at(), static_cast<double>(member.size),
                        is_in_progress(*member.entry), member.entry->rate});
    }
    for (const auto& row : seen) {
        if (row.start) {
            first_start = first_start ? std::min(*first_start, *row.start) : *row.start;
        }
    }
    if (!first_start || at - *first_start < TransferRate::FIRST) {
        return std::nullopt;
    }
    const double span = std::min(TransferRate::WINDOW, at - *first_start);
    for (const auto& row : seen) {
        per_window += row.size * row.rate.sent_between(at - span, at);
        if (row.running) {
            left += row.size * std::max(0.0, 1.0 - row.rate.sent_at(at));
        }
    }
    const double per_second = per_window / span;
    if (per_second <= 0.0) {
        return std::nullopt;
    }
    return RateEstimate{per_second, left / per_second};
}

}  // namespace zanfer::gui
