#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix_process.h"
#include "platform/private_file.h"

namespace zanfer::platform {
namespace {

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;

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

int write_private_file(const std::filesystem::path& path, std::string_view text) {
    // A name of its own (mkostemp makes it owner-only and exclusively), so that two programs saving at once never
    // take each other's temporary file; one of the two whole files wins.
    std::string temporary = path.native() + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int error = 0;
    // The text reaches the disk before the file takes the old one's place: a crash right after the rename
    // leaves the old text or the new one, never an empty file.
    if (::fchmod(descriptor, OWNER_ONLY) != 0 || !write_all(descriptor, text) || ::fsync(descriptor) != 0) {
        error = errno;
    }
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_folder(path.parent_path());
    return 0;
}

}  // namespace zanfer::platform
