#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/files/leftover_names.h"
#include "platform/files/private_file.h"
#include "platform/posix/process.h"

namespace zanfer::platform {
namespace {

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;
// The most links followed on the way to the file, as the kernel's own limit (MAXSYMLINKS).
constexpr int MOST_LINKS = 40;

// Where the chain of links from `path` ends; `error` set (ELOOP for a chain too long) when it cannot be followed.
std::filesystem::path end_of_links(const std::filesystem::path& path, int& error) {
    std::filesystem::path current = path;
    for (int followed = 0; followed <= MOST_LINKS; ++followed) {
        struct stat status {};
        // Anything but a link (nothing at all included) is where the text goes; a folder that cannot be looked into
        // fails the write itself.
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        std::error_code failure;
        const std::filesystem::path next = std::filesystem::read_symlink(current, failure);
        if (failure) {
            error = failure.value();
            return path;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = ELOOP;
    return path;
}

// The rename itself reaches the disk with its folder's entry; a folder that cannot be opened or synced (some
// network file systems) has its rename in place all the same.
void sync_folder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

std::filesystem::path private_file_target(const std::filesystem::path& path) {
    int error = 0;
    return end_of_links(path, error);
}

int write_private_file(const std::filesystem::path& path, std::string_view text) {
    // A link is kept: renaming over it would put a plain file in its place and leave the file it leads to (a
    // dotfile manager's copy) with the old text.
    int error = 0;
    const std::filesystem::path target = end_of_links(path, error);
    if (error != 0) {
        return error;
    }
    // A name of its own (mkostemp makes it owner-only and exclusively), so that two programs saving at once never
    // take each other's temporary file; one of the two whole files wins.
    std::string temporary =
        target.native() + settings_temporary_suffix_template(static_cast<std::uint64_t>(::getpid()));
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    // The text reaches the disk before the file takes the old one's place: a crash right after the rename
    // leaves the old text or the new one, never an empty file.
    if (::fchmod(descriptor, OWNER_ONLY) != 0 || !write_all(descriptor, text) || ::fsync(descriptor) != 0) {
        error = errno;
    }
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_folder(target.parent_path());
    return 0;
}

}  // namespace zanfer::platform
