// Dropped, picked or pasted paths whose rows are still to be made. A drop of hundreds of thousands of files is
// made into rows a slice per frame, so the window keeps drawing while it takes them; the paths of later drops wait
// behind those of earlier ones, and each drop keeps the comment and password in force when it came.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/temporary_file.h"

namespace zanfer::gui {

// Rows made per frame at most. Measured with bench/long_drop on a shared 15-core machine, a drop of 250,000 names:
// with 2,000 a frame the frames took a median 9 ms and at most 16 ms (2.1 s until every row stood); with 4,000 a
// median 24 ms and up to 35 ms, the slots' failures of one slice meeting the next slice's rows. A machine at a
// third of the speed still stays under 50 ms.
inline constexpr std::size_t UPLOAD_ROWS_PER_FRAME = 2'000;

// What the uploads of one drop go out with besides their path.
struct DropFields {
    std::string comment;
    std::string download_password;
    // A file written for this drop (a pasted image), kept while one of its rows may send it.
    std::shared_ptr<const platform::TemporaryFile> temporary;
};

class PendingPaths {
  public:
    // Given each path to keep: the drop's own copy is left empty.
    using Take = std::function<void(std::filesystem::path, const DropFields&)>;

    void add(std::vector<std::filesystem::path> paths, DropFields fields);
    // Hands up to `most` waiting paths to `take`, oldest drop first and each drop in its order; returns how many.
    std::size_t take(std::size_t most, const Take& take);
    // Paths still waiting.
    std::size_t size() const { return waiting_; }
    bool empty() const { return waiting_ == 0; }
    void clear();

  private:
    struct Drop {
        std::vector<std::filesystem::path> paths;
        std::size_t next = 0;  // the first path without a row
        DropFields fields;
    };
    std::deque<Drop> drops_;
    std::size_t waiting_ = 0;
};

}  // namespace zanfer::gui
