// Reading a file piece by piece with the system's own error codes, so a failure can be told in the system's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <variant>

namespace zanfer::platform {

// What FileReader::open gives instead of a system error code for a path that names neither a regular file nor a
// directory (a named pipe, a socket, a device): reading one may wait for a writer for ever or never end, and its
// size says nothing about what it would yield. System error codes are never negative.
inline constexpr int NOT_A_REGULAR_FILE = -1;

// What a file is at one moment. A file read later is the same file, unchanged, when its stamp is equal.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the system's own units
    // Which file it is (POSIX: device and inode; 0 on Windows, whose folder listing does not tell it).
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileStamp&) const = default;
};

class FileReader {
  public:
    // The open file, or the system's error code (a directory gives the code for "is a directory"), or
    // NOT_A_REGULAR_FILE. Never waits: refusing a named pipe with no writer takes no longer than any other open.
    static std::variant<FileReader, int> open(const std::filesystem::path& path);

    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    ~FileReader();

    // One read of at most `buffer.size()` bytes: the count (0 at the end of the file), or the system's error code.
    std::variant<std::size_t, int> read(std::span<char> buffer);

    // The open file's stamp now; nothing when the system cannot tell it.
    std::optional<FileStamp> stamp() const;

  private:
    explicit FileReader(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace zanfer::platform
