// A small ZIP reader for tests that cannot start unzip (the Windows programs under Wine): the central directory
// of an archive held in memory, each member's bytes found through its local header and checked against its
// CRC-32 (zlib). Archives without ZIP64 records only.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer {

struct ZipRead {
    std::string name;
    std::string data;
    bool crc_matches = false;
};

namespace zip_central_detail {

inline std::uint64_t le(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

}  // namespace zip_central_detail

// The members in directory order; nothing when the archive's records are not where they say they are.
inline std::optional<std::vector<ZipRead>> read_zip(std::string_view archive) {
    using zip_central_detail::le;
    constexpr std::size_t END = 22;
    if (archive.size() < END || le(archive, archive.size() - END, 4) != 0x06054b50) {
        return std::nullopt;
    }
    const std::size_t end = archive.size() - END;
    const auto count = le(archive, end + 10, 2);
    std::size_t at = le(archive, end + 16, 4);
    std::vector<ZipRead> members;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + 46 > end || le(archive, at, 4) != 0x02014b50) {
            return std::nullopt;
        }
        const auto crc = le(archive, at + 16, 4);
        const auto size = le(archive, at + 24, 4);
        const auto name_length = le(archive, at + 28, 2);
        const auto extra_length = le(archive, at + 30, 2);
        const auto comment_length = le(archive, at + 32, 2);
        const auto local = le(archive, at + 42, 4);
        ZipRead member;
        member.name = std::string(archive.substr(at + 46, name_length));
        if (local + 30 > archive.size() || le(archive, local, 4) != 0x04034b50 ||
            archive.substr(local + 30, le(archive, local + 26, 2)) != member.name) {
            return std::nullopt;
        }
        const std::size_t data = local + 30 + le(archive, local + 26, 2) + le(archive, local + 28, 2);
        if (data + size > archive.size()) {
            return std::nullopt;
        }
        member.data = std::string(archive.substr(data, size));
        const auto actual =
            ::crc32_z(0, reinterpret_cast<const Bytef*>(member.data.data()),  // NOLINT(*-reinterpret-cast)
                      member.data.size());
        member.crc_matches = actual == crc;
        members.push_back(std::move(member));
        at += 46 + name_length + extra_length + comment_length;
    }
    return members;
}

}  // namespace zanfer
