// What a settings save may leave in its folder besides the file.
#pragma once

#include <filesystem>
#include <string>

namespace zanfer {

// The temporary files of saves of "ZanferUploader.setting" still in `folder` ("ZanferUploader.setting." and a name
// of their own). Other programs' files are not counted: Wine's ReplaceFileW, for one, leaves a backup of its own
// behind each replacement that a sharing violation refused.
inline int temporary_files_left(const std::filesystem::path& folder) {
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left += entry.path().filename().string().starts_with("ZanferUploader.setting.") ? 1 : 0;
    }
    return left;
}

}  // namespace zanfer
