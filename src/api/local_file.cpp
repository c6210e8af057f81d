#include "api/local_file.h"

#include <system_error>

#include "api/unicode_decode.h"
#include "platform/path_text.h"

namespace zanfer {

std::string local_file_name(const std::filesystem::path& path) {
    const auto name = path.filename();
    if (name == "." || name == "..") {
        return {};
    }
    return decode_utf8(platform::path_text(name));
}

std::uint64_t local_file_size(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace zanfer
