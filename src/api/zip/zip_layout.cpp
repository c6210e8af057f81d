#include "api/zip/zip_layout.h"

#include <utility>

namespace zanfer::api {
namespace {

constexpr std::uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;
constexpr std::uint32_t DATA_DESCRIPTOR_SIGNATURE = 0x08074b50;
constexpr std::uint32_t CENTRAL_HEADER_SIGNATURE = 0x02014b50;
constexpr std::uint32_t ZIP64_END_SIGNATURE = 0x06064b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr std::uint32_t END_SIGNATURE = 0x06054b50;

constexpr std::uint64_t LOCAL_HEADER_SIZE = 30;
constexpr std::uint64_t CENTRAL_HEADER_SIZE = 46;
constexpr std::uint64_t DESCRIPTOR_SIZE = 16;
constexpr std::uint64_t ZIP64_DESCRIPTOR_SIZE = 24;
constexpr std::uint64_t ZIP64_END_SIZE = 56;
constexpr std::uint64_t ZIP64_LOCATOR_SIZE = 20;
constexpr std::uint64_t END_SIZE = 22;
// The ZIP64 extra field's tag and its header (tag and length).
constexpr std::uint16_t ZIP64_EXTRA_TAG = 0x0001;
constexpr std::uint64_t EXTRA_HEADER_SIZE = 4;

// "Version needed to extract": 2.0 for folders and descriptors, 4.5 for ZIP64.
constexpr std::uint16_t VERSION = 20;
constexpr std::uint16_t ZIP64_VERSION = 45;
// "Version made by": its high byte says whose attributes the external attributes are, 3 for Unix.
constexpr std::uint16_t MADE_BY_UNIX = 3 << 8;
// General purpose flags: bit 3, sizes and CRC-32 in the data descriptor; bit 11, the name is UTF-8.
constexpr std::uint16_t DESCRIPTOR_FLAG = 1U << 3U;
constexpr std::uint16_t UTF8_FLAG = 1U << 11U;
constexpr std::uint16_t STORED = 0;
// MS-DOS attribute of a folder, which readers of other systems look at.
constexpr std::uint32_t DOS_FOLDER = 0x10;
constexpr std::uint32_t UNIX_FILE = 0100000;
constexpr std::uint32_t UNIX_FOLDER = 0040000;
constexpr std::uint32_t UNIX_PERMISSIONS = 07777;

void put16(std::string& out, std::uint64_t value) {
    out += static_cast<char>(value & 0xFFU);
    out += static_cast<char>((value >> 8U) & 0xFFU);
}

void put32(std::string& out, std::uint64_t value) {
    put16(out, value & 0xFFFFU);
    put16(out, (value >> 16U) & 0xFFFFU);
}

void put64(std::string& out, std::uint64_t value) {
    put32(out, value & 0xFFFFFFFFU);
    put32(out, value >> 32U);
}

// A 32-bit field, or the mark that sends the reader to the ZIP64 field.
std::uint64_t field32(std::uint64_t value) { return value >= ZIP_32_BIT_LIMIT ? ZIP_32_BIT_LIMIT : value; }

// A file whose size does not fit 32 bits: its local header carries a ZIP64 extra field and its descriptor 64-bit
// sizes, which is how readers that go through the archive from the front (without its directory) tell the
// descriptor's width.
bool large(const ZipEntry& entry) { return entry.size >= ZIP_32_BIT_LIMIT; }

std::uint64_t local_extra_size(const ZipEntry& entry) { return large(entry) ? EXTRA_HEADER_SIZE + 16 : 0; }

// The central header's ZIP64 field holds, in this order, the sizes when they are too large and the offset when it
// is too far.
std::uint64_t central_extra_size(const ZipEntry& entry, std::uint64_t offset) {
    const std::uint64_t values = (large(entry) ? 2U : 0U) + (offset >= ZIP_32_BIT_LIMIT ? 1U : 0U);
    return values == 0 ? 0 : EXTRA_HEADER_SIZE + 8 * values;
}

std::uint64_t descriptor_size(const ZipEntry& entry) {
    if (entry.folder) {
        return 0;
    }
    return large(entry) ? ZIP64_DESCRIPTOR_SIZE : DESCRIPTOR_SIZE;
}

std::uint16_t version_needed(const ZipEntry& entry, std::uint64_t offset) {
    return large(entry) || offset >= ZIP_32_BIT_LIMIT ? ZIP64_VERSION : VERSION;
}

std::uint16_t flags(const ZipEntry& entry) {
    return static_cast<std::uint16_t>(entry.folder ? UTF8_FLAG : UTF8_FLAG | DESCRIPTOR_FLAG);
}

std::uint32_t external_attributes(const ZipEntry& entry) {
    const std::uint32_t permissions = entry.mode & UNIX_PERMISSIONS;
    if (entry.folder) {
        return ((UNIX_FOLDER | permissions) << 16U) | DOS_FOLDER;
    }
    return (UNIX_FILE | permissions) << 16U;
}

}  // namespace

ZipLayout::ZipLayout(std::vector<ZipEntry> entries) : entries_(std::move(entries)) {
    offsets_.reserve(entries_.size());
    std::uint64_t at = 0;
    for (const auto& entry : entries_) {
        offsets_.push_back(at);
        at += LOCAL_HEADER_SIZE + entry.name.size() + local_extra_size(entry) + entry.size + descriptor_size(entry);
    }
    central_offset_ = at;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        central_size_ += CENTRAL_HEADER_SIZE + entries_[i].name.size() + central_extra_size(entries_[i], offsets_[i]);
    }
    zip64_end_ =
        entries_.size() >= ZIP_COUNT_LIMIT || central_size_ >= ZIP_32_BIT_LIMIT || central_offset_ >= ZIP_32_BIT_LIMIT;
    length_ = central_offset_ + central_size_ + (zip64_end_ ? ZIP64_END_SIZE + ZIP64_LOCATOR_SIZE : 0) + END_SIZE;
}

std::string ZipLayout::local_header(std::size_t index) const {
    const ZipEntry& entry = entries_[index];
    std::string out;
    out.reserve(LOCAL_HEADER_SIZE + entry.name.size() + local_extra_size(entry));
    put32(out, LOCAL_HEADER_SIGNATURE);
    put16(out, version_needed(entry, offsets_[index]));
    put16(out, flags(entry));
    put16(out, STORED);
    put16(out, entry.dos_time);
    put16(out, entry.dos_date);
    // CRC-32 and sizes follow the data, in its descriptor; a folder has none of either.
    put32(out, 0);
    const std::uint64_t sizes = large(entry) ? ZIP_32_BIT_LIMIT : 0;
    put32(out, sizes);
    put32(out, sizes);
    put16(out, entry.name.size());
    put16(out, local_extra_size(entry));
    out += entry.name;
    if (large(entry)) {
        put16(out, ZIP64_EXTRA_TAG);
        put16(out, 16);
        put64(out, 0);
        put64(out, 0);
    }
    return out;
}

std::string ZipLayout::data_descriptor(std::size_t index, std::uint32_t crc) const {
    const ZipEntry& entry = entries_[index];
    std::string out;
    if (entry.folder) {
        return out;
    }
    put32(out, DATA_DESCRIPTOR_SIGNATURE);
    put32(out, crc);
    if (large(entry)) {
        put64(out, entry.size);
        put64(out, entry.size);
    } else {
        put32(out, entry.size);
        put32(out, entry.size);
    }
    return out;
}

std::string ZipLayout::central_header(std::size_t index, std::uint32_t crc) const {
    const ZipEntry& entry = entries_[index];
    const std::uint64_t offset = offsets_[index];
    const std::uint64_t extra = central_extra_size(entry, offset);
    std::string out;
    out.reserve(CENTRAL_HEADER_SIZE + entry.name.size() + extra);
    put32(out, CENTRAL_HEADER_SIGNATURE);
    put16(out, MADE_BY_UNIX | version_needed(entry, offset));
    put16(out, version_needed(entry, offset));
    put16(out, flags(entry));
    put16(out, STORED);
    put16(out, entry.dos_time);
    put16(out, entry.dos_date);
    put32(out, crc);
    put32(out, field32(entry.size));
    put32(out, field32(entry.size));
    put16(out, entry.name.size());
    put16(out, extra);
    put16(out, 0);  // comment length
    put16(out, 0);  // disk number
    put16(out, 0);  // internal attributes
    put32(out, external_attributes(entry));
    put32(out, field32(offset));
    out += entry.name;
    if (extra != 0) {
        put16(out, ZIP64_EXTRA_TAG);
        put16(out, extra - EXTRA_HEADER_SIZE);
        if (large(entry)) {
            put64(out, entry.size);
            put64(out, entry.size);
        }
        if (offset >= ZIP_32_BIT_LIMIT) {
            put64(out, offset);
        }
    }
    return out;
}

std::string ZipLayout::end_records() const {
    std::string out;
    const std::uint64_t count = entries_.size();
    if (zip64_end_) {
        const std::uint64_t zip64_end_offset = central_offset_ + central_size_;
        put32(out, ZIP64_END_SIGNATURE);
        put64(out, ZIP64_END_SIZE - 12);  // the record's size after this field
        put16(out, MADE_BY_UNIX | ZIP64_VERSION);
        put16(out, ZIP64_VERSION);
        put32(out, 0);  // this disk
        put32(out, 0);  // the directory's disk
        put64(out, count);
        put64(out, count);
        put64(out, central_size_);
        put64(out, central_offset_);

        put32(out, ZIP64_LOCATOR_SIGNATURE);
        put32(out, 0);  // the ZIP64 end record's disk
        put64(out, zip64_end_offset);
        put32(out, 1);  // disks in all
    }
    const std::uint64_t short_count = count >= ZIP_COUNT_LIMIT ? ZIP_COUNT_LIMIT : count;
    put32(out, END_SIGNATURE);
    put16(out, 0);  // this disk
    put16(out, 0);  // the directory's disk
    put16(out, short_count);
    put16(out, short_count);
    put32(out, field32(central_size_));
    put32(out, field32(central_offset_));
    put16(out, 0);  // comment length
    return out;
}

}  // namespace zanfer::api
