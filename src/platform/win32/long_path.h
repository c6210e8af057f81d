// Paths handed to the system's file calls in a form that has no 260-character limit (Windows only, used by the
// platform's Win32 files).
#pragma once

#include <filesystem>
#include <string>

namespace zanfer::platform {

// `path` as it is when its full form is short; otherwise that full form (relative parts, "." and ".." resolved by
// the system) in the extended-length form "\\?\C:\..." or "\\?\UNC\server\share\...", which the file calls take
// up to about 32,000 characters long.
std::wstring system_path(const std::filesystem::path& path);

}  // namespace zanfer::platform
