// Where the running executable lives.
#pragma once

#include <filesystem>
#include <optional>

namespace zanfer::platform {

// The full path of the running executable, or nothing when the system cannot tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace zanfer::platform
