#include "platform/files/settings_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zanfer::platform {
namespace {

std::optional<std::filesystem::path> home_directory() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read once at start, before any thread sets variables
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home);
    }
    // No HOME (a service's environment): the password database's entry for this user.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> user_config_directory() {
    // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read once at start, before any thread sets variables
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return std::filesystem::path(config);
    }
    if (auto home = home_directory()) {
        return *home / ".config";
    }
    return std::nullopt;
}

std::string user_settings_folder_text(std::string_view folder_name) {
    const std::string name(folder_name);
    return "$XDG_CONFIG_HOME/" + name + "/ (by default ~/.config/" + name + "/)";
}

bool directory_is_writable(const std::filesystem::path& directory) {
    // The effective user and its capabilities, as creating a file there would be judged (access() would ask
    // about the real user).
    return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace zanfer::platform
