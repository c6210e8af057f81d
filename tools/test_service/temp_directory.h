// A fresh directory under the system's temporary directory, removed with its contents on destruction.
#pragma once

#include <filesystem>
#include <string_view>

namespace zanfer::test_support {

class TempDirectory {
  public:
    // Throws std::runtime_error when the directory cannot be made.
    explicit TempDirectory(std::string_view prefix);
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zanfer::test_support
