// The uploads handed over since none was waiting or running: the window shows how far such a batch has come, by
// count and by bytes, above the upload rows. Kept up as uploads are handed over and end, so that a batch of
// hundreds of thousands costs a frame no more than one of ten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gui/state/transfer_rate.h"
#include "gui/state/upload_entry.h"

namespace zanfer::gui {

struct BatchProgress {
    std::size_t ended = 0;  // finished, failed or cancelled
    std::size_t total = 0;
    double fraction = 0.0;  // of the batch's bytes; an upload that ended counts whole
};

class UploadBatch {
  public:
    // Called before the uploads of one hand-over are added: when every upload of the batch has ended, the next
    // one added opens a new batch.
    void close_if_over();
    // An upload handed to the queue, of `size` bytes as the file had when dropped. A row sent again while its
    // batch runs is counted once, as running again.
    void add(const SharedUploadEntry& entry, std::uint64_t size);
    // Room for `more` uploads to come, so that a long drop's uploads join without the batch growing its table
    // (all of it at once) in the middle of a frame.
    void expect(std::size_t more) { members_.reserve(members_.size() + more); }
    // The row's upload has ended (its outcome is in the row), at `now` (steady_seconds); nothing for a row outside
    // the batch.
    void ended(const UploadEntry& entry, double now = steady_seconds());

    // How far the batch has come, `in_flight` being the uploads the queue's slots run now (only they can be part
    // way); nothing when the batch holds a single upload or every one has ended.
    std::optional<BatchProgress> progress(const std::vector<SharedUploadEntry>& in_flight) const;
    // How fast the batch's bytes go and how long they have left, at `now` (steady_seconds): what the uploads in
    // flight and those that ended within the averaging span sent in it, added up; nothing when progress() is
    // nothing or nothing moves.
    std::optional<RateEstimate> rate(double now, const std::vector<SharedUploadEntry>& in_flight) const;

  private:
    struct Member {
        std::uint64_t size = 0;
        bool ended = false;
    };
    // An upload that ended lately, with what it sent when: its bytes still count in the batch's speed for the
    // averaging span after its end. Only these and the uploads in flight are read, whatever the batch's size.
    struct Ended {
        double at = 0.0;
        double size = 0.0;
        TransferRate rate;
    };
    // Keyed by the row itself: a row is in the batch at most once.
    std::unordered_map<const UploadEntry*, Member> members_;
    std::size_t ended_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t ended_bytes_ = 0;
    std::deque<Ended> lately_ended_;     // oldest first
    std::optional<double> first_start_;  // of the uploads that ended; those in flight are read as they go
};

}  // namespace zanfer::gui
