// The uploads handed over since none was waiting or running: the window shows how far such a batch has come, by
// count and by bytes, above the upload rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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
    // batch runs is counted once.
    void add(SharedUploadEntry entry, std::uint64_t size);

    // How far the batch has come, taking each row's lock in turn; nothing when it holds a single upload or every
    // one has ended.
    std::optional<BatchProgress> progress() const;
    // How fast the batch's bytes go and how long they have left, at `now` (steady_seconds), the rows' figures
    // added up; nothing when progress() is nothing or nothing moves.
    std::optional<RateEstimate> rate(double now) const;

  private:
    struct Member {
        SharedUploadEntry entry;
        std::uint64_t size = 0;
    };
    BatchProgress count() const;

    std::vector<Member> members_;
};

}  // namespace zanfer::gui
