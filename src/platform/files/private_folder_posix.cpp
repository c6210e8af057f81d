/*
 * Makes, removes and inspects owner-only folders with one system call each; failure shows in the
 * return value alone, and no state is kept between calls.
 */
#include "platform/files/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zanfer::platform {

std::optional<std::string> make_private_folder(const std::string& pattern) {
    // mkdtemp makes the folder readable and enterable by its owner alone.
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the Xs, so it needs a writable, terminated copy.
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        return std::nullopt;
    }
    return std::string(name.data());
}

bool remove_empty_folder(const std::string& folder) { return ::rmdir(folder.c_str()) == 0; }

std::optional<EntryStatus> entry_status(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // An absent entry is an answer, not an error: kind missing, both flags false.
        if (errno == ENOENT) {
            return EntryStatus{};
        }
        return std::nullopt;
    }
    EntryStatus entry;
    entry.kind = S_ISDIR(status.st_mode)    ? EntryKind::folder
                 : S_ISSOCK(status.st_mode) ? EntryKind::socket
                                            : EntryKind::other;
    entry.users_own = status.st_uid == ::geteuid();
    // Mode 0700 gives true; 0710 leaves a group bit under the mask and gives false.
    entry.others_shut_out = (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return entry;
}

}  // namespace zanfer::platform
