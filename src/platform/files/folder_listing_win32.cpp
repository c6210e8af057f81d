/*
 * Walks the folder with a stack of relative paths, taking attributes, sizes and times from the
 * find data, so a plain file needs no handle of its own. A link to a file is opened instead:
 * final_path resolves it, inside compares the result with the resolved root, and linked_file reads
 * the target's metadata through the link. A failure on the root ends the walk at once, while a
 * folder below that cannot be read is recorded as a problem and the rest is still listed.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/folder_listing.h"
#include "platform/win32/file_time.h"
#include "platform/win32/long_path.h"

namespace zanfer::platform {
namespace {

// What a POSIX reader of the archive gives the files: Windows keeps no such bits, only "read-only".
constexpr std::uint32_t FOLDER_MODE = 0755;
constexpr std::uint32_t FILE_MODE = 0644;
// The read-only attribute takes the owner's write bit away: 0644 without 0200.
constexpr std::uint32_t READ_ONLY_MODE = 0444;

class FindHolder {
  public:
    explicit FindHolder(HANDLE find) : find_(find) {}
    // The holder owns the find handle; a copy would close it a second time.
    FindHolder(const FindHolder&) = delete;
    FindHolder& operator=(const FindHolder&) = delete;
    ~FindHolder() {
        if (find_ != INVALID_HANDLE_VALUE) {
            ::FindClose(find_);
        }
    }
    HANDLE get() const { return find_; }

  private:
    HANDLE find_;
};

// Linked files and plain entries both go through here, so their stamps count in the same unit.
std::int64_t modified_ticks(const FILETIME& time) { return static_cast<std::int64_t>(file_time_ticks(time)); }

void set_dos_time(FolderItem& item, const FILETIME& written) {
    FILETIME local{};
    WORD date = 0;
    WORD time = 0;
    // Before 1980 the system refuses: the archive's earliest date stays.
    if (::FileTimeToLocalFileTime(&written, &local) != 0 && ::FileTimeToDosDateTime(&local, &date, &time) != 0) {
        item.dos_date = date;
        item.dos_time = time;
    }
}

// The path the system resolves `path` to, every link and junction followed; nothing when it cannot be opened.
std::optional<std::wstring> final_path(const std::filesystem::path& path) {
    // The backup-semantics flag lets folders open too, which the listed root needs.
    const HANDLE file =
        ::CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::wstring text(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(file, text.data(), static_cast<DWORD>(text.size()), FILE_NAME_NORMALIZED);
    // When the path fits, the call returns its length without the terminator, which is below the
    // buffer's size; otherwise it returns the size needed. A result of 300 for the 260 units here
    // therefore leads to a second call with 301.
    if (length >= text.size()) {
        text.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file, text.data(), static_cast<DWORD>(text.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(file);
    // Zero is a failure. A length still not below the buffer's size means the second call did not
    // fit either, for instance after a rename in between, and the text cannot be used.
    if (length == 0 || length >= text.size()) {
        return std::nullopt;
    }
    text.resize(length);
    return text;
}

// Both paths must come from final_path, so that they have the same form. The backslash required
// right after the root's length keeps a folder "data2" out of "data", and the size test makes that
// index valid and leaves out the root itself.
bool inside(const std::wstring& path, const std::wstring& root) {
    // The system compares names without regard to case.
    return path.size() > root.size() + 1 && path[root.size()] == L'\\' &&
           ::CompareStringOrdinal(path.data(), static_cast<int>(root.size()), root.data(),
                                  static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

// A file that a link inside the folder names: its stamp as the open file gives it.
std::optional<FolderItem> linked_file(const std::filesystem::path& path) {
    // Without the backup-semantics flag a folder does not open, so a target that has become one
    // gives nothing. The link is followed because no flag asks for the reparse point itself.
    const HANDLE file =
        ::CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    FolderItem item;
    // The size comes in two halves: a high part of 1 and a low part of 0x40000000 make 5368709120
    // bytes.
    item.stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32U) | info.nFileSizeLow;
    item.stamp.modified = modified_ticks(info.ftLastWriteTime);
    item.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? READ_ONLY_MODE : FILE_MODE;
    set_dos_time(item, info.ftLastWriteTime);
    return item;
}

// dwReserved0 holds the reparse tag only when the reparse attribute is set, so the attribute is
// tested first.
bool is_link(const WIN32_FIND_DATAW& found) {
    // Other reparse points (a cloud file not yet downloaded, a deduplicated one) are ordinary files to their users.
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace

FolderListing list_folder(const std::filesystem::path& root) {
    FolderListing listing;
    const auto real_root = final_path(root);
    if (!real_root) {
        listing.problems.push_back({{}, static_cast<int>(::GetLastError())});
        return listing;
    }
    WIN32_FILE_ATTRIBUTE_DATA root_data{};
    if (::GetFileAttributesExW(system_path(root).c_str(), GetFileExInfoStandard, &root_data) == 0) {
        listing.problems.push_back({{}, static_cast<int>(::GetLastError())});
        return listing;
    }
    listing.root.source = root;
    listing.root.folder = true;
    listing.root.mode = FOLDER_MODE;
    set_dos_time(listing.root, root_data.ftLastWriteTime);
    std::vector<std::filesystem::path> pending{std::filesystem::path()};
    while (!pending.empty()) {
        const std::filesystem::path relative = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW found{};
        const FindHolder find(::FindFirstFileExW(system_path(root / relative / L"*").c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        std::vector<WIN32_FIND_DATAW> entries;
        if (find.get() == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            // Most folders yield at least "."; a drive's root has no such entry, so an empty one
            // reports that no file was found. That is an empty folder, not a problem.
            if (error != ERROR_FILE_NOT_FOUND) {
                listing.problems.push_back({relative, static_cast<int>(error)});
            }
            continue;
        }
        do {
            const std::wstring_view name(found.cFileName);
            if (name != L"." && name != L"..") {
                // The whole structure is copied, since the next call overwrites it.
                entries.push_back(found);
            }
        } while (::FindNextFileW(find.get(), &found) != 0);
        // FindNextFileW returns 0 at the end and on an error alike, so the error code must be read
        // before any other system call. On a real error the entries gathered so far are dropped
        // and the folder counts only as a problem.
        if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
            listing.problems.push_back({relative, static_cast<int>(error)});
            continue;
        }
        // Compares UTF-16 units, not letters as a user would sort them: "B" (0x42) comes before
        // "a" (0x61).
        std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
            return std::wstring_view(a.cFileName) < std::wstring_view(b.cFileName);
        });
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : entries) {
            const std::filesystem::path below = relative / entry.cFileName;
            const std::filesystem::path path = root / below;
            const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // The find data of a link describes the link, not its target, so links must be dealt
            // with before the size and times below are used.
            if (is_link(entry)) {
                if (folder) {
                    continue;  // never entered
                }
                const auto target = final_path(path);
                if (!target || !inside(*target, *real_root)) {
                    continue;
                }
                // linked_file fills in only metadata. The paths are set here, so the item carries
                // the link's name and the target's size and time.
                if (auto item = linked_file(path)) {
                    item->relative = below;
                    item->source = path;
                    listing.items.push_back(std::move(*item));
                }
                continue;
            }
            FolderItem item;
            item.relative = below;
            item.source = path;
            item.folder = folder;
            if (folder) {
                item.mode = FOLDER_MODE;
                folders.push_back(below);
            } else {
                // Folders skip this and keep the default stamp.
                item.stamp.size = (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32U) | entry.nFileSizeLow;
                item.stamp.modified = modified_ticks(entry.ftLastWriteTime);
                item.mode = (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? READ_ONLY_MODE : FILE_MODE;
            }
            set_dos_time(item, entry.ftLastWriteTime);
            listing.items.push_back(std::move(item));
        }
        // Added in reverse: for folders a and b the stack ends as b, a, and a is taken next.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
    return listing;
}

}  // namespace zanfer::platform
