#include <windows.h>

#include "platform/files/file_status.h"
#include "platform/win32/long_path.h"

namespace zanfer::platform {

std::optional<FileStatus> file_status(const std::filesystem::path& path) {
    // Opened with no access at all, which needs no permission on the file: only its metadata is read. Opening
    // follows symbolic links and junctions, so a link whose target is gone fails here as it does on POSIX.
    // Directories open only with the backup-semantics flag.
    const HANDLE file =
        ::CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!read) {
        return std::nullopt;
    }
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32U) | info.nFileSizeLow;
    return FileStatus{directory, directory ? 0 : size};
}

}  // namespace zanfer::platform
