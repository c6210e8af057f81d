#include "core/upload_list.h"

#include <system_error>

namespace zanfer {

std::vector<std::filesystem::path> filter_upload_list(const std::vector<std::filesystem::path>& arguments) {
    std::vector<std::filesystem::path> uploads;
    for (const auto& argument : arguments) {
        std::error_code error;
        const auto status = std::filesystem::status(argument, error);
        if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
            uploads.push_back(argument);
        }
    }
    return uploads;
}

}  // namespace zanfer
