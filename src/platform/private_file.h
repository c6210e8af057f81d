// Writing a small file that holds a secret (the settings file and its API key).
#pragma once

#include <filesystem>
#include <string_view>

namespace zanfer::platform {

// Writes `text` to `path`, readable and writable by its owner only. The text goes to a temporary file beside it
// that then replaces the old file, so an interrupted write never leaves half a file. On Windows, where the folder
// may not be written but the file itself may (a portable copy in a folder made read-only), the file is rewritten
// in place instead; a POSIX program in such a folder keeps its settings in the user's folder. False when nothing
// could be written; the old file is then as it was.
bool write_private_file(const std::filesystem::path& path, std::string_view text);

}  // namespace zanfer::platform
