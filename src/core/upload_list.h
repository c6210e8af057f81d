// Which command-line arguments become the console face's upload list.
#pragma once

#include <filesystem>
#include <vector>

namespace zanfer {

// The arguments that name an existing entry other than a directory, links followed; order and duplicates kept,
// everything else dropped without a word.
std::vector<std::filesystem::path> filter_upload_list(const std::vector<std::filesystem::path>& arguments);

}  // namespace zanfer
