// How a local file is named and sized for an upload; the console shows the same name and size before sending.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zanfer::api {

// The last path component as text, bytes that are not UTF-8 replaced by U+FFFD; empty when the path names no
// last component ("." or "..").
std::string local_file_name(const std::filesystem::path& path);

// The length from the file's metadata, links followed; 0 when it cannot be read (the open then says why).
std::uint64_t local_file_size(const std::filesystem::path& path);

}  // namespace zanfer::api
