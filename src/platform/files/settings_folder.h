// Where a program keeps the user's settings when its own folder cannot take them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer::platform {

// The user's folder for programs' settings, where the system keeps one apart from the programs: on POSIX
// $XDG_CONFIG_HOME (an absolute path), otherwise ~/.config; on Windows the user's roaming application data
// (%APPDATA%). Nothing when the system cannot tell.
std::optional<std::filesystem::path> user_config_directory();

// The program's folder `folder_name` inside that folder as a user would look for it, for the help:
// "$XDG_CONFIG_HOME/NAME/ (by default ~/.config/NAME/)", or "%APPDATA%\NAME\".
std::string user_settings_folder_text(std::string_view folder_name);

// True when this process may create files in `directory`, judged with its effective user and privileges.
bool directory_is_writable(const std::filesystem::path& directory);

}  // namespace zanfer::platform
