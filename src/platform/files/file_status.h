// What a path names, read through symbolic links: the console's argument filter and the upload's size use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zanfer::platform {

struct FileStatus {
    bool directory = false;
    std::uint64_t size = 0;  // bytes; 0 for a directory
};

// The status of what `path` names, symbolic links followed. Nothing when nothing is there (a link whose target is
// gone included) or it cannot be read. On Windows a path of any length is read, past the 260 characters the
// system's plain form allows.
std::optional<FileStatus> file_status(const std::filesystem::path& path);

}  // namespace zanfer::platform
