/*
 * Derives an upload's name and size from its path: the name comes from the path's text alone,
 * without touching the disk, the size from a status lookup.
 */
#include "api/local_file.h"

#include "platform/files/file_status.h"
#include "platform/files/path_text.h"
#include "platform/text/utf.h"

namespace zanfer::api {

std::string local_file_name(const std::filesystem::path& path) {
    const auto name = path.filename();
    if (name == "." || name == "..") {
        return {};
    }
    return platform::decode_utf8(platform::path_text(name));
}

std::uint64_t local_file_size(const std::filesystem::path& path) {
    const auto status = platform::file_status(path);
    return status ? status->size : 0;
}

}  // namespace zanfer::api
