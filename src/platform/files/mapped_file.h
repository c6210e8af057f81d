// A whole file mapped read-only into memory: no copy of it is made, and its pages are shared with the system's
// file cache, so holding a font collection of tens of megabytes costs neither a read nor private memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

namespace zanfer::platform {

class MappedFile {
  public:
    // Nothing when the file is missing, unreadable, empty or not a regular file.
    static std::optional<MappedFile> open(const std::filesystem::path& path);

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedFile& operator=(MappedFile&& other) noexcept {
        if (this != &other) {
            unmap();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~MappedFile() { unmap(); }

    // Valid, at the same address, for as long as this object lives (moves included).
    std::span<const unsigned char> bytes() const { return {data_, size_}; }

    // Takes the pages read so far out of the process's resident memory; they stay in the system's file cache and
    // come back at the next read. For a file kept at hand for rare reads after a busy start.
    void release_pages() const;

  private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    void unmap();  // the platform's own, in its implementation file

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zanfer::platform
