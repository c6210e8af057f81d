/*
 * Walks the folder with a stack of relative paths instead of recursion. Each folder taken from the
 * stack is read and sorted by names_in, its entries are examined with lstat, and item_of turns
 * what is kept into a FolderItem. A link is resolved first and kept only when its target is a
 * regular file below the resolved root. A folder that cannot be read becomes a problem and the
 * walk goes on; a failure on the root itself ends it with no items.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/folder_listing.h"
#include "platform/posix/stamp.h"

namespace zanfer::platform {
namespace {

struct DirCloser {
    // unique_ptr calls this only for a non-null stream, so a failed opendir is never closed.
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHolder = std::unique_ptr<DIR, DirCloser>;

// The path with every link resolved; nothing when some part of it is missing.
std::optional<std::string> resolved(const std::filesystem::path& path) {
    char* full = ::realpath(path.c_str(), nullptr);
    if (full == nullptr) {
        return std::nullopt;
    }
    std::string text(full);
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): realpath's own allocation
    std::free(full);
    return text;
}

// Compares text only, so both paths must already be resolved. The character after the root must be
// a slash, which keeps "/a/bc" out of "/a/b"; a root of "/" brings its own. The root itself does
// not count as inside.
bool inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (root.ends_with('/') || path[root.size()] == '/');
}

void set_dos_time(FolderItem& item, const struct stat& status) {
    std::tm local{};
    const std::time_t when = status.st_mtim.tv_sec;
    // tm_year counts from 1900, so 80 is 1980. Returning early keeps the item's defaults, where
    // 0x21 is year 0, month 1, day 1.
    if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        return;  // 1980-01-01, the earliest the archive can say
    }
    // The year has seven bits: 2107 is 207 - 80 = 127, the largest that fits. Later times become
    // the last two-second step of that year.
    if (local.tm_year > 207) {
        local = std::tm{};
        local.tm_year = 207;
        local.tm_mon = 11;
        local.tm_mday = 31;
        local.tm_hour = 23;
        local.tm_min = 59;
        local.tm_sec = 58;
    }
    // 13:45:30 gives 13 << 11 | 45 << 5 | 15 = 0x6DAF, and 2024-03-05 gives 44 << 9 | 3 << 5 | 5 =
    // 0x5865.
    item.dos_time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    item.dos_date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

FolderItem item_of(std::filesystem::path relative, std::filesystem::path source, const struct stat& status) {
    FolderItem item;
    item.relative = std::move(relative);
    item.source = std::move(source);
    item.folder = S_ISDIR(status.st_mode);
    if (!item.folder) {
        item.stamp = posix_stamp(status);
    }
    // Drops the file type bits and keeps the set-user-ID, set-group-ID and sticky bits with the
    // permissions.
    item.mode = status.st_mode & 07777U;
    set_dos_time(item, status);
    return item;
}

// The names in one folder, in byte order; nothing, with errno set, when it cannot be read.
std::optional<std::vector<std::string>> names_in(const std::filesystem::path& folder) {
    const DirHolder dir(::opendir(folder.c_str()));
    if (!dir) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return std::nullopt;
            }
            break;
        }
        const std::string name(&entry->d_name[0]);
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

FolderListing list_folder(const std::filesystem::path& root) {
    FolderListing listing;
    // Resolved once, for judging link targets; the walk itself keeps to the path as given.
    const auto real_root = resolved(root);
    if (!real_root) {
        listing.problems.push_back({{}, errno});
        return listing;
    }
    struct stat root_status {};
    if (::stat(real_root->c_str(), &root_status) != 0) {
        listing.problems.push_back({{}, errno});
        return listing;
    }
    listing.root = item_of({}, root, root_status);
    // Depth first, each folder's names in order: a folder is listed before what it holds.
    std::vector<std::filesystem::path> pending{std::filesystem::path()};
    while (!pending.empty()) {
        const std::filesystem::path relative = std::move(pending.back());
        pending.pop_back();
        const auto names = names_in(root / relative);
        if (!names) {
            listing.problems.push_back({relative, errno});
            continue;
        }
        std::vector<std::filesystem::path> folders;
        for (const auto& name : *names) {
            const std::filesystem::path below = relative / name;
            const std::filesystem::path path = root / below;
            struct stat status {};
            if (::lstat(path.c_str(), &status) != 0) {
                continue;  // gone since the folder was read
            }
            if (S_ISDIR(status.st_mode)) {
                listing.items.push_back(item_of(below, path, status));
                // With folders a and b in the root, both are listed now and pending ends as b, a:
                // everything below a comes before what b holds.
                folders.push_back(below);
            } else if (S_ISREG(status.st_mode)) {
                listing.items.push_back(item_of(below, path, status));
            } else if (S_ISLNK(status.st_mode)) {
                const auto target = resolved(path);
                struct stat target_status {};
                if (target && inside(*target, *real_root) && ::stat(target->c_str(), &target_status) == 0 &&
                    S_ISREG(target_status.st_mode)) {
                    listing.items.push_back(item_of(below, *target, target_status));
                }
            }
        }
        // Taken from the back: the first folder is listed next.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
    return listing;
}

}  // namespace zanfer::platform
