// The layout of a folder's ZIP archive, settled before its first byte is sent: every entry is stored as it is
// (most of what people share is compressed already), so each one's place, and the archive's whole length, follow
// from the names and sizes alone, and the upload declares that length up front as it does a file's.
// Written here rather than taken from a library: the libraries Debian ships for both systems (zlib's minizip,
// libzip, libarchive) write to a file or a growing buffer, compress by default and tell the length only once they
// have written the archive, and none hands out the bytes as the data passes with the length known in advance.
// The bytes follow PKWARE's APPNOTE: CRC-32 in a data descriptor after each file, ZIP64 records only where a size,
// an offset or the count needs them, names in UTF-8 with the language-encoding flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zanfer::api {

struct ZipEntry {
    std::string name;  // UTF-8, '/' between folders; a folder's ends in '/'
    bool folder = false;
    std::uint64_t size = 0;  // a file's bytes; 0 for a folder
    // The modification time in the archive's own format (local time, two-second steps, 1980 to 2107).
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0x21;  // 1980-01-01
    // POSIX permission bits, kept for the unzips that restore them; 0: the reader's defaults.
    std::uint32_t mode = 0;
};

// The largest value the archive's 32-bit fields hold; this value and any above it go in ZIP64 records.
inline constexpr std::uint64_t ZIP_32_BIT_LIMIT = 0xFFFFFFFF;
// The same for the 16-bit entry count.
inline constexpr std::uint64_t ZIP_COUNT_LIMIT = 0xFFFF;
// The longest name an entry's 16-bit length field holds.
inline constexpr std::size_t ZIP_NAME_LIMIT = 0xFFFF;

class ZipLayout {
  public:
    // Names longer than ZIP_NAME_LIMIT are the caller's to refuse: their length fields would wrap.
    explicit ZipLayout(std::vector<ZipEntry> entries);

    const std::vector<ZipEntry>& entries() const { return entries_; }
    // Bytes from the start of the archive to the entry's local header.
    std::uint64_t offset(std::size_t entry) const { return offsets_[entry]; }
    std::uint64_t central_offset() const { return central_offset_; }
    std::uint64_t central_size() const { return central_size_; }
    // The archive's whole length, exactly what the bytes below add up to.
    std::uint64_t length() const { return length_; }
    // Whether the archive ends in ZIP64 end records (too many entries, or a directory too large or too far).
    bool zip64_end() const { return zip64_end_; }

    // The records, in the order they are sent: for each entry its local header, its data (the file's bytes) and,
    // for a file, its data descriptor; then one central header per entry; then the end records.
    std::string local_header(std::size_t index) const;
    std::string data_descriptor(std::size_t index, std::uint32_t crc) const;
    std::string central_header(std::size_t index, std::uint32_t crc) const;
    std::string end_records() const;

  private:
    std::vector<ZipEntry> entries_;
    std::vector<std::uint64_t> offsets_;
    std::uint64_t central_offset_ = 0;
    std::uint64_t central_size_ = 0;
    std::uint64_t length_ = 0;
    bool zip64_end_ = false;
};

}  // namespace zanfer::api
