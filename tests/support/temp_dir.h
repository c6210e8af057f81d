// A directory under the system's temporary directory, removed with its contents when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace zanfer {

// Ties the directory's life to the object. Copying and moving are deleted because two objects with
// one path would each remove it, the first while the other still used it.
class TempDir {
  public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("zanfer-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code error;
        // A test may have taken the owner's rights from the directory, and its contents can't be
        // listed or removed without them. Errors go into `error`: an exception leaving a
        // destructor would end the process.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(path_, error);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // Writes `contents` to `name` inside the directory and returns the file's path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view contents) const {
        const auto file = path_ / name;
        // Opening a file makes no directories, so for a name like "bin/x" the "bin" must exist
        // already.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return file;
    }

    // A file that can't be opened reads as an empty string.
    std::string read(const std::filesystem::path& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

}  // namespace zanfer
