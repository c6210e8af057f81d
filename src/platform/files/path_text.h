// A path as text to show or send: the system keeps names as bytes (POSIX) or as UTF-16 (Windows).
#pragma once

#include <filesystem>
#include <string>

namespace zanfer::platform {

// On POSIX the path's bytes as they are (the caller decides what to do with bytes that are not UTF-8); on Windows
// its UTF-16 as UTF-8, with U+FFFD for an unpaired surrogate. Never throws.
std::string path_text(const std::filesystem::path& path);

}  // namespace zanfer::platform
