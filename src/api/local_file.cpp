#include "api/local_file.h"

#include "api/text/unicode_decode.h"
#include "platform/files/file_status.h"
#include "platform/files/path_text.h"

namespace zanfer::api {

std::string local_file_name(const std::filesystem::path& path) {
    const auto name = path.filename();
    if (name == "." || name == "..") {
        return {};
    }
    return decode_utf8(platform::path_text(name));
}

std::uint64_t local_file_size(const std::filesystem::path& path) {
    const auto status = platform::file_status(path);
    return status ? status->size : 0;
}

}  // namespace zanfer::api
