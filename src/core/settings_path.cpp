// Where the settings file lives: beside the executable (portable), or in the user's settings folder when the
// executable's folder cannot take it (a program installed where only the administrator writes).
#include "core/settings.h"

#include <system_error>

#include "platform/executable_path.h"
#include "platform/settings_folder.h"

namespace zanfer {

std::filesystem::path settings_file_path_for(const std::filesystem::path& executable_directory,
                                             const std::optional<std::filesystem::path>& user_config_directory) {
    const std::filesystem::path beside = executable_directory / SETTINGS_FILE_NAME;
    std::error_code error;
    // A file beside the executable always wins, even where it cannot be saved again.
    if (std::filesystem::exists(beside, error) || !user_config_directory ||
        platform::directory_is_writable(executable_directory)) {
        return beside;
    }
    return *user_config_directory / SETTINGS_FOLDER_NAME / SETTINGS_FILE_NAME;
}

std::filesystem::path settings_file_path() {
    std::filesystem::path directory = ".";
    if (const auto executable = platform::executable_path(); executable && executable->has_parent_path()) {
        directory = executable->parent_path();
    }
    return settings_file_path_for(directory, platform::user_config_directory());
}

}  // namespace zanfer
