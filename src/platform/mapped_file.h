// A whole file mapped read-only into memory. Its pages are read when first touched, so a large file whose parts
// are mostly unused (a font collection of tens of megabytes) costs only the parts used.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace zanfer::platform {

class MappedFile {
  public:
    // Nothing when the file is missing, unreadable, empty or not a regular file.
    static std::optional<MappedFile> open(const std::filesystem::path& path);

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    // Valid, at the same address, for as long as this object lives (moves included).
    std::span<const unsigned char> bytes() const { return {data_, size_}; }

  private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    void unmap();

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zanfer::platform
