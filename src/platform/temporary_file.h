// A file written for one upload (a pasted image) in a folder of its own that only the user may enter; the file and
// its folder are removed when the holder lets go.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zanfer::platform {

class TemporaryFile {
  public:
    // Writes `bytes` to a new file called `name` (a plain file name) in a new folder under the system's folder for
    // temporary files; folder and file are the user's alone. Nothing, with the system's message in `error`, when
    // either could not be made or written; nothing is left behind then.
    static std::unique_ptr<TemporaryFile> write(const std::string& name, std::string_view bytes, std::string& error);

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    // Removes the file and its folder; failures are silent (someone else may have removed them).
    ~TemporaryFile();

    const std::filesystem::path& path() const { return path_; }

  private:
    TemporaryFile(std::filesystem::path folder, std::filesystem::path path)
        : folder_(std::move(folder)), path_(std::move(path)) {}

    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace zanfer::platform
