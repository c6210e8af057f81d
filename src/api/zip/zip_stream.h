// A ZIP archive's bytes made as they are sent: the headers of its layout (zip_layout.h) around the files' data,
// which is pulled from a source one file after the other and checked as it passes (CRC-32, length). Nothing is
// held but one header at a time and the entries' CRCs, whatever the files' sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/api_result.h"
#include "api/zip/zip_layout.h"

namespace zanfer::api {

// The files' data, asked for in entry order, one file open at a time. A failure's message is the row's.
class ZipSource {
  public:
    ZipSource() = default;
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;
    ZipSource(ZipSource&&) = delete;
    ZipSource& operator=(ZipSource&&) = delete;
    virtual ~ZipSource() = default;

    // Opens the file of the entry; nothing when it is there as it was when the layout was made.
    virtual std::optional<Failure> open(std::size_t entry) = 0;
    // One read of the open file: the count (0 at its end), or why it failed.
    virtual std::variant<std::size_t, Failure> read(std::span<char> buffer) = 0;
    // After the open file's last byte: nothing when it is still as it was, else why not. Closes it either way.
    virtual std::optional<Failure> close() = 0;
    // Drops the open file, if any, without a word: the archive starts again or is given up.
    virtual void drop() = 0;
};

// The failure of a file of `entry_name` that is no longer as it was when the archive's layout was made.
Failure changed_while_read(std::string_view entry_name);

class ZipStream {
  public:
    ZipStream(std::shared_ptr<const ZipLayout> layout, std::unique_ptr<ZipSource> source);
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;
    ZipStream(ZipStream&&) noexcept = default;
    ZipStream& operator=(ZipStream&&) noexcept = default;
    ~ZipStream();

    std::uint64_t length() const { return layout_->length(); }

    // Fills as much of `buffer` as the archive has left: the count (0 once it is complete), or the failure that
    // ends it. A file that yields fewer bytes than its entry's size fails as changed; one that yields more is read
    // no further, and its source's close tells the change.
    std::variant<std::size_t, Failure> read(std::span<char> buffer);
    // Back to the archive's first byte, for the body sent again on a new connection.
    void restart();

  private:
    enum class Phase { Entry, Data, Central, Done };

    // The next record to send, after what is left of the last one.
    void queue(std::string record);
    std::optional<Failure> next_record();

    std::shared_ptr<const ZipLayout> layout_;
    std::unique_ptr<ZipSource> source_;
    Phase phase_ = Phase::Entry;
    std::size_t entry_ = 0;
    std::uint64_t left_ = 0;  // of the open file's data
    std::uint32_t crc_ = 0;
    std::vector<std::uint32_t> crcs_;
    std::string pending_;  // a header or descriptor on its way out
    std::size_t pending_at_ = 0;
};

}  // namespace zanfer::api
