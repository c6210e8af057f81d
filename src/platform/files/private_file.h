// Writing a small file that holds a secret (the settings file and its API key).
#pragma once

#include <filesystem>
#include <string_view>

namespace zanfer::platform {

// Writes `text` to `path`, readable and writable by its owner only, and returns 0, or the system's error code
// (errno, or Windows' own) when it could not; the old file is then as it was. The text goes to a temporary file
// of a name of its own beside it (carrying this process's number, leftover_names.h), is flushed to the disk and
// then replaces the old file, so neither a crash nor another process saving at the same moment leaves half a
// file. A `path` that is a symbolic link (a dotfile manager's) is written through: the temporary file goes beside
// the file the link leads to and replaces that one, and the link stays (on Windows a link that leads nowhere is a
// failure). On Windows, where the folder may not be written but the file itself may (a portable copy in a folder
// made read-only), the file is rewritten in place instead, its old text put back when the new one cannot be
// written whole; a file whose owner-only access cannot be set is a failure. A POSIX program in such a folder
// keeps its settings in the user's folder.
int write_private_file(const std::filesystem::path& path, std::string_view text);

// The file write_private_file replaces for `path`: `path` itself, or where its chain of symbolic links ends (on
// POSIX, for a link that leads nowhere, the file it names, which the write creates). `path` itself when the chain
// cannot be followed.
std::filesystem::path private_file_target(const std::filesystem::path& path);

}  // namespace zanfer::platform
