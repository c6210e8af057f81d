#include "core/settings.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/unicode_text.h"
#include "platform/private_file.h"

namespace zanfer {

const std::string_view DEFAULT_DOMAIN = ZANFER_DEFAULT_DOMAIN;

namespace {

constexpr std::string_view DOMAIN_KEY = "DOMAIN=";
constexpr std::string_view API_KEY_KEY = "API_KEY=";

}  // namespace

Settings Settings::parse(std::string_view text) {
    Settings settings;
    if (!is_valid_utf8(text)) {
        return settings;
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r') && end != std::string_view::npos) {
            line.remove_suffix(1);
        }
        if (line.starts_with(DOMAIN_KEY)) {
            const auto value = trim_white_space(line.substr(DOMAIN_KEY.size()));
            if (!value.empty()) {
                settings.domain = value;
            }
        }
        if (line.starts_with(API_KEY_KEY)) {
            settings.api_key = trim_white_space(line.substr(API_KEY_KEY.size()));
        }
    }
    return settings;
}

Settings Settings::load() { return load_from(settings_file_path()); }

Settings Settings::load_from(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) {
        return {};
    }
    return parse(contents.view());
}

std::string Settings::serialize() const {
    return std::string(DOMAIN_KEY) + domain + "\n" + std::string(API_KEY_KEY) + api_key + "\n";
}

void Settings::save() const { save_creating_folders(settings_file_path()); }

void Settings::save_creating_folders(const std::filesystem::path& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> missing;
    for (fs::path folder = path.parent_path(); !folder.empty() && !fs::exists(folder, error);
         folder = folder.parent_path()) {
        if (error || folder == folder.parent_path()) {
            return;
        }
        missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (!fs::create_directory(*folder, error) && error) {
            return;
        }
        fs::permissions(*folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    save_to(path);
}

void Settings::save_to(const std::filesystem::path& path) const { platform::write_private_file(path, serialize()); }

}  // namespace zanfer
