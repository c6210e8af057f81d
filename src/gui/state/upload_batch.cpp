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
    }
}

void UploadBatch::add(const SharedUploadEntry& entry, std::uint64_t size) {
    auto [member, added] = members_.try_emplace(entry.get());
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

void UploadBatch::ended(const UploadEntry& entry) {
    const auto member = members_.find(&entry);
    if (member == members_.end() || member->second.ended) {
        return;
    }
    member->second.ended = true;
    ++ended_;
    ended_bytes_ += member->second.size;
}

std::optional<BatchProgress> UploadBatch::progress(const std::vector<SharedUploadEntry>& in_flight) const {
    if (members_.size() < 2 || ended_ == members_.size()) {
        return std::nullopt;
    }
    BatchProgress batch;
    batch.total = members_.size();
    batch.ended = ended_;
    if (bytes_ > 0) {
        auto done = static_cast<double>(ended_bytes_);
        for (const auto& entry : in_flight) {
            const auto member = members_.find(entry.get());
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

}  // namespace zanfer::gui
