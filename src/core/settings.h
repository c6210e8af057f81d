// The program's whole configuration: the service domain and the API key, kept
// in "ZanferUploader.setting" beside the executable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zanfer {

// Set at build time (CMake cache variable ZANFER_DEFAULT_DOMAIN).
extern const std::string_view DEFAULT_DOMAIN;

inline constexpr std::string_view SETTINGS_FILE_NAME = "ZanferUploader.setting";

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

    // The file's text as save() writes it.
    std::string serialize() const;

    bool operator==(const Settings&) const = default;
};

// The directory of the running executable joined with the file name; "." when the executable's path is unknown.
std::filesystem::path settings_file_path();

}  // namespace zanfer
