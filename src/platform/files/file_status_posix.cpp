/*
 * Asks stat once, which follows links, and reports 0 for a directory whatever size the system
 * gives for it.
 */
#include <sys/stat.h>

#include "platform/files/file_status.h"

namespace zanfer::platform {

std::optional<FileStatus> file_status(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    const bool directory = S_ISDIR(info.st_mode);
    return FileStatus{directory, directory ? 0 : static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace zanfer::platform
