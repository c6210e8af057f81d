// The program's whole configuration: the service domain and the API key, kept in "ZanferUploader.setting" beside
// the executable, or in the user's settings folder for an installed program or one whose folder cannot take it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer {

// Set at build time (CMake cache variable ZANFER_DEFAULT_DOMAIN).
extern const std::string_view DEFAULT_DOMAIN;
// ZANFER_DEFAULT_DOMAIN's own default: a name that reaches no service, kept by builds made for testing.
inline constexpr std::string_view PLACEHOLDER_DOMAIN = "zanfer.example";

inline constexpr std::string_view SETTINGS_FILE_NAME = "ZanferUploader.setting";
// The program's own folder inside the user's settings folder, named as the system's programs name theirs there:
// "zanfer-uploader" on POSIX, "Zanfer Uploader" on Windows (set by CMake).
extern const std::string_view SETTINGS_FOLDER_NAME;

struct Settings {
    std::string domain{DEFAULT_DOMAIN};
    std::string api_key;  // empty: guest mode

    // Reads the settings file; never fails: whatever cannot be read falls back to the defaults.
    static Settings load();
    static Settings load_from(const std::filesystem::path& path);
    // Settings from the file's bytes, as load() reads them: UTF-8 with or without a byte-order mark, or UTF-16
    // with one (as Windows editors save it); the domain normalised as typed domains are (normalize_domain).
    static Settings parse(std::string_view bytes);

    // Writes the two-line file, in UTF-8 without a byte-order mark. Nothing when it was written; otherwise the
    // system's message saying why not, and the old file is as it was.
    [[nodiscard]] std::optional<std::string> save() const;
    [[nodiscard]] std::optional<std::string> save_to(const std::filesystem::path& path) const;
    // Like save_to, first making the file's folders that are missing, owner-only: the user's settings folder may
    // not exist yet, and what goes into it holds the key.
    [[nodiscard]] std::optional<std::string> save_creating_folders(const std::filesystem::path& path) const;

    // The file's text as save() writes it.
    std::string serialize() const;

    bool operator==(const Settings&) const = default;
};

// Where the settings file is, computed afresh at every load and save: beside the running executable ("." when its
// path is unknown) when a file is there (a portable copy); otherwise in SETTINGS_FOLDER_NAME inside the user's
// settings folder, where the system has one, for an installed program or one whose folder cannot take a file;
// otherwise beside the executable.
std::filesystem::path settings_file_path();

// The same choice for the given executable's folder and user's settings folder. `installed`: the executable was
// put there by an install (see is_installed_copy), which keeps its settings out of its folder whoever runs it.
std::filesystem::path settings_file_path_for(const std::filesystem::path& executable_directory,
                                             const std::optional<std::filesystem::path>& user_config_directory,
                                             bool installed);

// Whether the executable in this folder is an installed copy: `cmake --install` (and so the package) puts a mark
// beside the program's data, and the Windows installer one beside the executable, that a build tree or an
// unpacked copy does not have.
bool is_installed_copy(const std::filesystem::path& executable_directory);

// True while the window has no service to talk to: the domain built in is the placeholder and there is no
// settings file to name another, as at a first start.
bool domain_needed();

}  // namespace zanfer
