/*
 * Makes the archive by pulling: read hands out the queued record first, then the open file's data,
 * and calls next_record only when both are used up. next_record walks the entries once for
 * headers, data and descriptors, then again from the first for the central headers, and ends with
 * the end records. The CRC gathered while a file's data passes is kept in crcs_ for that second
 * walk. A failure drops the source and ends the read, and restart takes the whole state back to
 * the first byte.
 */
#include "api/zip/zip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "api/failure_cause.h"

namespace zanfer::api {

Failure changed_while_read(std::string_view entry_name) {
    return {std::string(entry_name) + " changed while it was read", FailureCause::UnreadableFile};
}

// crcs_ is sized through the member: layout_ is declared before it and so already set, while the
// parameter has been moved from by then.
ZipStream::ZipStream(std::shared_ptr<const ZipLayout> layout, std::unique_ptr<ZipSource> source)
    : layout_(std::move(layout)), source_(std::move(source)), crcs_(layout_->entries().size(), 0) {}

ZipStream::~ZipStream() = default;

// Replaces the record instead of appending to it, so it may run only once the last one has been
// copied out whole.
void ZipStream::queue(std::string record) {
    pending_ = std::move(record);
    pending_at_ = 0;
}

std::optional<Failure> ZipStream::next_record() {
    const auto& entries = layout_->entries();
    switch (phase_) {
        case Phase::Entry: {
            if (entry_ == entries.size()) {
                phase_ = Phase::Central;
                entry_ = 0;
                return std::nullopt;
            }
            queue(layout_->local_header(entry_));
            // A folder has neither data nor descriptor, so the phase stays at Entry and its CRC
            // stays 0 for the central header.
            if (entries[entry_].folder) {
                ++entry_;
                return std::nullopt;
            }
            if (auto failure = source_->open(entry_)) {
                return failure;
            }
            // With a size of 0, read finds nothing left to pull and comes straight back to the
            // Data case, so an empty file is still closed and gets its descriptor.
            left_ = entries[entry_].size;
            crc_ = static_cast<std::uint32_t>(::crc32_z(0, nullptr, 0));
            phase_ = Phase::Data;
            return std::nullopt;
        }
        case Phase::Data: {
            // Closing comes before the descriptor is queued: a file that changed fails the archive
            // here, before its entry is completed.
            if (auto failure = source_->close()) {
                return failure;
            }
            crcs_[entry_] = crc_;
            queue(layout_->data_descriptor(entry_, crc_));
            ++entry_;
            phase_ = Phase::Entry;
            return std::nullopt;
        }
        case Phase::Central: {
            if (entry_ == entries.size()) {
                queue(layout_->end_records());
                phase_ = Phase::Done;
                return std::nullopt;
            }
            queue(layout_->central_header(entry_, crcs_[entry_]));
            ++entry_;
            return std::nullopt;
        }
        case Phase::Done:
            return std::nullopt;
    }
    return std::nullopt;
}

std::variant<std::size_t, Failure> ZipStream::read(std::span<char> buffer) {
    std::size_t filled = 0;
    // A step may add no bytes, as when the phase moves on, so the loop runs until the buffer is
    // full or the archive is done.
    while (filled < buffer.size()) {
        if (pending_at_ < pending_.size()) {
            const std::size_t n = std::min(pending_.size() - pending_at_, buffer.size() - filled);
            std::memcpy(buffer.data() + filled, pending_.data() + pending_at_, n);
            pending_at_ += n;
            filled += n;
            continue;
        }
        if (phase_ == Phase::Data && left_ > 0) {
            // The smaller is taken in 64 bits, so a large size is not cut where size_t is
            // narrower. With 10 bytes left and 4 free in the buffer, 4 are asked for.
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left_, buffer.size() - filled));
            auto got = source_->read(buffer.subspan(filled, wanted));
            if (auto* failure = std::get_if<Failure>(&got)) {
                source_->drop();
                return std::move(*failure);
            }
            const std::size_t n = std::get<std::size_t>(got);
            // The end came while left_ was above 0: going on would make the archive shorter than
            // its declared length.
            if (n == 0) {
                source_->drop();
                return changed_while_read(layout_->entries()[entry_].name);
            }
            // zlib reads the bytes as its own unsigned type.
            const auto* bytes = reinterpret_cast<const Bytef*>(buffer.data() + filled);  // NOLINT(*-reinterpret-cast)
            crc_ = static_cast<std::uint32_t>(::crc32_z(crc_, bytes, n));
            left_ -= n;
            filled += n;
            continue;
        }
        if (phase_ == Phase::Done) {
            break;
        }
        if (auto failure = next_record()) {
            source_->drop();
            return std::move(*failure);
        }
    }
    return filled;
}

// crc_ needs no reset, as next_record starts it afresh for each file it opens.
void ZipStream::restart() {
    source_->drop();
    phase_ = Phase::Entry;
    entry_ = 0;
    left_ = 0;
    std::fill(crcs_.begin(), crcs_.end(), 0);
    pending_.clear();
    pending_at_ = 0;
}

}  // namespace zanfer::api
