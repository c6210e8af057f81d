/*
 * Makes a private folder and one file inside it, written through a descriptor kept in handle_.
 * create hands the open descriptor to the object, append writes to it, and finish closes it and
 * sets handle_ to -1. The destructor closes it if finish was not called, then removes the file
 * before the folder, since rmdir takes only an empty one.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/leftover_names.h"
#include "platform/files/temporary_file.h"
#include "platform/os_error.h"
#include "platform/posix/process.h"
#include "platform/process/interrupt_removal.h"

namespace zanfer::platform {

std::filesystem::path temporary_folder_base() {
    const char* folder = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    return folder != nullptr && *folder == '/' ? std::filesystem::path(folder) : std::filesystem::path("/tmp");
}

std::unique_ptr<TemporaryFile> TemporaryFile::create(const std::string& name, std::string& error) {
    // mkdtemp makes the folder 0700, so nobody else can enter it, whatever the file's own mode.
    const std::string pattern =
        (temporary_folder_base() / temporary_folder_template(static_cast<std::uint64_t>(::getpid()))).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        error = describe_os_error(errno);
        return nullptr;
    }
    const std::filesystem::path folder(buffer.data());
    const std::filesystem::path path = folder / name;
    // Set up before the file exists, so that an interrupt during the open finds both names; on
    // success it moves into the object.
    InterruptRemoval removal(path, folder);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  S_IRUSR | S_IWUSR);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (descriptor < 0) {
        // errno is read before rmdir, which may overwrite it.
        error = describe_os_error(errno);
        ::rmdir(folder.c_str());
        return nullptr;
    }
    return std::unique_ptr<TemporaryFile>(new TemporaryFile(folder, path, descriptor, std::move(removal)));
}

// NOLINTNEXTLINE(readability-make-member-function-const): it writes the file this holds; a const one is finished
bool TemporaryFile::append(std::string_view bytes, std::string& error) {
    if (!write_all(static_cast<int>(handle_), bytes)) {
        error = describe_os_error(errno);
        return false;
    }
    return true;
}

bool TemporaryFile::finish(std::string& error) {
    const int descriptor = static_cast<int>(handle_);
    // Cleared before the close and whatever its result: the system may give the same number to
    // another file, which the destructor would then close.
    handle_ = -1;
    if (descriptor >= 0 && ::close(descriptor) != 0) {
        error = describe_os_error(errno);
        return false;
    }
    return true;
}

TemporaryFile::~TemporaryFile() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
}

}  // namespace zanfer::platform
