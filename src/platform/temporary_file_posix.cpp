/*
 * Writes bytes to a new file inside a freshly made private folder and hands back the object that
 * owns both. Any failure after the folder exists removes file and folder again before returning,
 * so an owner exists only for a completely written file, and its destructor does the same removal
 * later.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os_error.h"
#include "platform/temporary_file.h"

namespace zanfer::platform {
namespace {

std::filesystem::path temporary_base() {
    const char* folder = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    // An unset, empty or relative TMPDIR falls back to /tmp, so the resulting path does not depend
    // on the working directory.
    return folder != nullptr && *folder == '/' ? std::filesystem::path(folder) : std::filesystem::path("/tmp");
}

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes, so the loop goes on with the rest; on false,
        // errno still holds the cause for the caller.
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::unique_ptr<TemporaryFile> TemporaryFile::write(const std::string& name, std::string_view bytes,
                                                    std::string& error) {
    // mkdtemp makes the folder 0700, so nobody else can enter it, whatever the file's own mode.
    std::string pattern = (temporary_base() / "zanfer-uploader-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        error = describe_os_error(errno);
        return nullptr;
    }
    const std::filesystem::path folder(buffer.data());
    const std::filesystem::path path = folder / name;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  S_IRUSR | S_IWUSR);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    int failure = descriptor < 0 ? errno : 0;
    if (descriptor >= 0) {
        if (!write_all(descriptor, bytes)) {
            failure = errno;
        }
        // Closing can report a write error that came late; an earlier failure keeps its own code.
        if (::close(descriptor) != 0 && failure == 0) {
            failure = errno;
        }
    }
    if (failure != 0) {
        error = describe_os_error(failure);
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
        return nullptr;
    }
    return std::unique_ptr<TemporaryFile>(new TemporaryFile(folder, path));
}

// The file goes first, because rmdir removes only an empty folder.
TemporaryFile::~TemporaryFile() {
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
}

}  // namespace zanfer::platform
