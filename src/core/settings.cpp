/*
 * Turns the settings file's bytes into a Settings value and back. Loading reads the whole file,
 * decodes it to UTF-8 and picks out the lines that start with a known key; a file that cannot be
 * opened or decoded gives default settings, not an error. Saving makes the missing folders first,
 * then hands the serialized text to platform::write_private_file, and a returned string means
 * failure.
 */
#include "core/settings.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/domain.h"
#include "core/unicode_text.h"
#include "platform/files/private_file.h"
#include "platform/os_error.h"
#include "platform/text/utf.h"

namespace zanfer {

const std::string_view DEFAULT_DOMAIN = ZANFER_DEFAULT_DOMAIN;

namespace {

constexpr std::string_view DOMAIN_KEY = "DOMAIN=";
constexpr std::string_view API_KEY_KEY = "API_KEY=";

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_LE_MARK = "\xFF\xFE";
constexpr std::string_view UTF16_BE_MARK = "\xFE\xFF";

// The file's bytes as UTF-8 text: Notepad and other Windows editors save with a byte-order mark, in UTF-8 or
// ("Unicode") in UTF-16. Nothing when the bytes are not text in the encoding they announce.
std::optional<std::string> file_text(std::string_view bytes) {
    // The bytes FF and FE never occur in valid UTF-8, so this test cannot mistake a UTF-8 file for
    // UTF-16.
    if (bytes.starts_with(UTF16_LE_MARK) || bytes.starts_with(UTF16_BE_MARK)) {
        return utf16_bytes_to_utf8(bytes.substr(2), bytes.starts_with(UTF16_BE_MARK));
    }
    // Left in place, the mark would stand before the first key and that line would match neither
    // prefix.
    if (bytes.starts_with(UTF8_MARK)) {
        bytes.remove_prefix(UTF8_MARK.size());
    }
    if (!platform::is_valid_utf8(bytes)) {
        return std::nullopt;
    }
    return std::string(bytes);
}

std::string describe_error(const std::error_code& error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace

Settings Settings::parse(std::string_view bytes) {
    Settings settings;
    const auto decoded = file_text(bytes);
    if (!decoded) {
        return settings;
    }
    std::string_view text = *decoded;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline: end is then npos, line is all the remaining text, and
        // emptying text ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r') && end != std::string_view::npos) {
            line.remove_suffix(1);
        }
        if (line.starts_with(DOMAIN_KEY)) {
            auto value = normalize_domain(line.substr(DOMAIN_KEY.size()));
            // An empty value keeps the domain set so far, the default or an earlier line's;
            // otherwise the last DOMAIN line wins. An empty API_KEY line does replace the key.
            if (!value.empty()) {
                settings.domain = std::move(value);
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

std::optional<std::string> Settings::save() const { return save_creating_folders(settings_file_path()); }

std::optional<std::string> Settings::save_creating_folders(const std::filesystem::path& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> missing;
    // Walks up to the nearest existing folder: for a/b/c/file with only a present, it collects
    // a/b/c, then a/b. A folder that is merely absent leaves error clear, so an error inside the
    // loop means its state could not be determined.
    for (fs::path folder = path.parent_path(); !folder.empty() && !fs::exists(folder, error);
         folder = folder.parent_path()) {
        if (error) {
            return describe_error(error);
        }
        // A root is its own parent, so without this the walk would never end.
        if (folder == folder.parent_path()) {
            break;
        }
        missing.push_back(folder);
    }
    // Outermost first.
    std::reverse(missing.begin(), missing.end());
    for (const fs::path& folder : missing) {
        // False without an error means the folder is there already, perhaps made by another
        // process since the walk.
        if (!fs::create_directory(folder, error) && error) {
            return describe_error(error);
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return save_to(path);
}

std::optional<std::string> Settings::save_to(const std::filesystem::path& path) const {
    if (const int error = platform::write_private_file(path, serialize()); error != 0) {
        return platform::describe_os_error(error);
    }
    return std::nullopt;
}

}  // namespace zanfer
