#include "platform/files/file_reader.h"
#include "platform/posix/stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zanfer::platform {

std::variant<FileReader, int> FileReader::open(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a named pipe that has no writer would otherwise wait for one for ever. O_NOCTTY: a
    // terminal named on the command line must not become the process's controlling terminal.
    int descriptor = -1;
    do {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return errno;
    }
    FileReader reader(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return errno;
    }
    // POSIX opens a directory for reading; its first read would then fail mid-request. Refuse it here, as other
    // systems do at open.
    if (S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(status.st_mode)) {
        return NOT_A_REGULAR_FILE;
    }
    // A regular file never makes a read wait; the flag goes anyway so that no read can end early for it.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    const int flags = ::fcntl(descriptor, F_GETFL);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return errno;
    }
    return reader;
}

FileReader::FileReader(FileReader&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

FileReader::~FileReader() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

// Not const: every read moves the file position.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::variant<std::size_t, int> FileReader::read(std::span<char> buffer) {
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

std::optional<FileStamp> FileReader::stamp() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        return std::nullopt;
    }
    return posix_stamp(status);
}

}  // namespace zanfer::platform
