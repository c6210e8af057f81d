#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/private_file.h"

namespace zanfer::platform {
namespace {

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;

bool write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool write_private_file(const std::filesystem::path& path, std::string_view text) {
    const std::string temporary = path.native() + ".tmp";
    // Created owner-only before the secret goes in; an old temporary file left by a crash is replaced.
    ::unlink(temporary.c_str());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OWNER_ONLY);
    if (descriptor < 0) {
        return false;
    }
    const bool written = ::fchmod(descriptor, OWNER_ONLY) == 0 && write_all(descriptor, text);
    if (::close(descriptor) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace zanfer::platform
