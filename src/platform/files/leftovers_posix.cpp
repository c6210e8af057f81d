#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/leftover_names.h"
#include "platform/files/leftovers.h"
#include "platform/files/temporary_file.h"
#include "platform/posix/process.h"

namespace zanfer::platform {
namespace {

using StartClock = std::chrono::system_clock;

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// The names in the folder open at `folder`, without "." and "..". The descriptor stays the caller's.
std::vector<std::string> folder_names(int folder) {
    std::vector<std::string> names;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (copy < 0) {
        return names;
    }
    const DirectoryStream stream(::fdopendir(copy));
    if (!stream) {
        ::close(copy);
        return names;
    }
    ::rewinddir(stream.get());
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the stream is this function's own
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = static_cast<const char*>(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    return names;
}

// An entry found in a folder is never followed; the folders looked into are reached as the program reaches them
// to make its files there, a /tmp that is a link included.
Descriptor open_folder(int parent, const char* name, bool follow = false) {
    const int no_follow = follow ? 0 : O_NOFOLLOW;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | no_follow | O_CLOEXEC));
}

// The user's alone: the effective user's, with no access for the group or others (mkdtemp's 0700, mkostemp's
// 0600).
bool is_private(const struct stat& status) {
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// By the change time, which only the clock sets: a modification time set back (touch -d) does not make an entry
// look old.
bool made_before(const struct stat& status, StartClock::time_point run_start) {
    const auto changed = std::chrono::seconds(status.st_ctim.tv_sec) + std::chrono::nanoseconds(status.st_ctim.tv_nsec);
    return StartClock::time_point(std::chrono::duration_cast<StartClock::duration>(changed)) < run_start;
}

// True unless `process` may still be running: a run that is uploading its pasted image, or saving its settings
// at this moment, keeps its files. This process's own number was an earlier run's (numbers come round, and in a
// container each run may get the same one): this run has made nothing yet.
bool maker_gone(std::uint64_t process) {
    if (process == static_cast<std::uint64_t>(::getpid())) {
        return true;
    }
    if (process > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
        return true;
    }
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// Removes the temporary folder `name` in `base` with its files. An earlier version's folder names no process; it
// was that version's hand-off to a terminal window too, which holds a socket, and stays.
void remove_folder(int base, const std::string& name, std::uint64_t maker, StartClock::time_point run_start) {
    const Descriptor folder = open_folder(base, name.c_str());
    struct stat status {};
    if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0 || !S_ISDIR(status.st_mode) || !is_private(status) ||
        !made_before(status, run_start) || (maker != 0 && !maker_gone(maker))) {
        return;
    }
    const auto files = folder_names(folder.get());
    for (const auto& file : files) {
        struct stat entry {};
        if (::fstatat(folder.get(), file.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)) {
            return;
        }
    }
    for (const auto& file : files) {
        ::unlinkat(folder.get(), file.c_str(), 0);
    }
    ::unlinkat(base, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

void remove_stale_temporary_folders(StartClock::time_point run_start) {
    const Descriptor base = open_folder(AT_FDCWD, temporary_folder_base().c_str(), true);
    if (base.get() < 0) {
        return;
    }
    for (const auto& name : folder_names(base.get())) {
        if (const auto maker = temporary_folder_maker(name, NameShape::posix)) {
            remove_folder(base.get(), name, *maker, run_start);
        }
    }
}

void remove_stale_save_files(const std::filesystem::path& file, StartClock::time_point run_start) {
    const std::filesystem::path parent = file.parent_path();
    const Descriptor folder = open_folder(AT_FDCWD, parent.empty() ? "." : parent.c_str(), true);
    const std::string file_name = file.filename().native();
    if (folder.get() < 0 || file_name.empty()) {
        return;
    }
    for (const auto& name : folder_names(folder.get())) {
        if (!name.starts_with(file_name)) {
            continue;
        }
        const auto maker = settings_temporary_maker(std::string_view(name).substr(file_name.size()), NameShape::posix);
        struct stat status {};
        if (maker && ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && is_private(status) && made_before(status, run_start) && maker_gone(*maker)) {
            ::unlinkat(folder.get(), name.c_str(), 0);
        }
    }
}

}  // namespace zanfer::platform
