// The program's whole configuration: the service domain and the API key, kept in "ZanferUploader.setting" beside
// the executable, or in the user's settings folder when the executable's folder cannot take it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer {

// Set at build time (CMake cache variable ZANFER_DEFAULT_DOMAIN).
extern const std::string_view DEFAULT_DOMAIN;

inline constexpr std::string_view SETTINGS_FILE_NAME = "ZanferUploader.setting";
// The program's own folder inside the user's settings folder.
inline constexpr std::string_view SETTINGS_FOLDER_NAME = "zanfer-uploader";

struct Settings {
    std::string domain{DEFAULT_DOMAIN};
    std::string api_key;  // empty: guest mode

    // Reads the settings file; never fails: whatever cannot be read falls back to the defaults.
    static Settings load();
    static Settings load_from(const std::filesystem::path& path);
    // Settings from the file's text, as load() reads them.
    static Settings parse(std::string_view text);

    // Writes the two-line file. Failures are silent; the old file stays whole.
    void save() const;
    void save_to(const std::filesystem::path& path) const;
    // Like save_to, first making the file's folders that are missing, owner-only: the user's settings folder may
    // not exist yet, and what goes into it holds the key.
    void save_creating_folders(const std::filesystem::path& path) const;

    // The file's text as save() writes it.
    std::string serialize() const;

    bool operator==(const Settings&) const = default;
};

// Where the settings file is, computed afresh at every load and save: beside the running executable ("." when its
// path is unknown) when a file is there (a portable copy) or when that folder can take one; otherwise in
// SETTINGS_FOLDER_NAME inside the user's settings folder, where the system has one (an installed program).
std::filesystem::path settings_file_path();

// The same choice for the given executable's folder and user's settings folder.
std::filesystem::path settings_file_path_for(const std::filesystem::path& executable_directory,
                                             const std::optional<std::filesystem::path>& user_config_directory);

}  // namespace zanfer
