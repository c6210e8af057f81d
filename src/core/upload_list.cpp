/*
 * Asks the platform for each argument's status and keeps, in order, those that have one and are
 * not directories; no arguments give an empty list.
 */
#include "core/upload_list.h"

#include "platform/files/file_status.h"

namespace zanfer {

std::vector<std::filesystem::path> filter_upload_list(const std::vector<std::filesystem::path>& arguments) {
    std::vector<std::filesystem::path> uploads;
    for (const auto& argument : arguments) {
        if (const auto status = platform::file_status(argument); status && !status->directory) {
            uploads.push_back(argument);
        }
    }
    return uploads;
}

}  // namespace zanfer
