// Where the settings file lives: beside the executable (portable), or in the user's settings folder for an
// installed program and for one whose folder cannot take the file.
#include <system_error>

#include "core/settings.h"
#include "platform/files/executable_path.h"
#include "platform/files/settings_folder.h"

namespace zanfer {

namespace {

// The mark an install leaves, relative to the installed executable's folder: from CMake's install layout on
// Linux ("../share/zanfer-uploader/installed"), the installer's "installed.txt" beside it on Windows.
constexpr std::string_view INSTALLED_MARK = ZANFER_INSTALLED_MARK;

}  // namespace

const std::string_view SETTINGS_FOLDER_NAME = ZANFER_SETTINGS_FOLDER;

std::filesystem::path settings_file_path_for(const std::filesystem::path& executable_directory,
                                             const std::optional<std::filesystem::path>& user_config_directory,
                                             bool installed) {
    std::filesystem::path beside = executable_directory / SETTINGS_FILE_NAME;
    std::error_code error;
    // A file beside the executable always wins, even where it cannot be saved again.
    if (std::filesystem::exists(beside, error) || !user_config_directory) {
        return beside;
    }
    // An installed program's folder is shared by every user of the machine, and root may write to it: settings
    // saved there would be one user's and would then win for all the others. A per-user install's folder is the
    // installer's, which an upgrade replaces and an uninstall removes.
    if (!installed && platform::directory_is_writable(executable_directory)) {
        return beside;
    }
    return *user_config_directory / SETTINGS_FOLDER_NAME / SETTINGS_FILE_NAME;
}

bool is_installed_copy(const std::filesystem::path& executable_directory) {
    if (INSTALLED_MARK.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(executable_directory / INSTALLED_MARK, error);
}

std::filesystem::path settings_file_path() {
    std::filesystem::path directory = ".";
    if (const auto executable = platform::executable_path(); executable && executable->has_parent_path()) {
        directory = executable->parent_path();
    }
    return settings_file_path_for(directory, platform::user_config_directory(), is_installed_copy(directory));
}

bool domain_needed() {
    std::error_code error;
    return DEFAULT_DOMAIN == PLACEHOLDER_DOMAIN && !std::filesystem::exists(settings_file_path(), error) && !error;
}

}  // namespace zanfer
