// Where a program keeps the user's settings when its own folder cannot take them.
#pragma once

#include <filesystem>
#include <optional>

namespace zanfer::platform {

// The user's folder for programs' settings, where the system keeps one apart from the programs: on POSIX
// $XDG_CONFIG_HOME (an absolute path), otherwise ~/.config. Nothing on Windows, whose program keeps its settings
// beside itself (portable) wherever it lies.
std::optional<std::filesystem::path> user_config_directory();

// True when this process may create files in `directory`, judged with its effective user and privileges.
bool directory_is_writable(const std::filesystem::path& directory);

}  // namespace zanfer::platform
