#include <io.h>
#include <windows.h>

#include <fcntl.h>

#include <utility>

#include "platform/files/file_reader.h"
#include "platform/win32/long_path.h"

namespace zanfer::platform {
namespace {

HANDLE handle_of(int descriptor) {
    // The C runtime hands its OS handle out as an integer.
    return reinterpret_cast<HANDLE>(
        ::_get_osfhandle(descriptor));  // NOLINT(*-reinterpret-cast,performance-no-int-to-ptr)
}

}  // namespace

// The file is opened with the wide-character call, so every name the file system holds can be read (a long path
// in its extended form), and it stays open to others who read, write or delete it, as files on POSIX do. The C runtime
// descriptor only carries the handle; errors are the system's own codes.
std::variant<FileReader, int> FileReader::open(const std::filesystem::path& path) {
    const HANDLE file =
        ::CreateFileW(system_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(::GetLastError());
    }
    // A pipe or a device (NUL, CON, COM1) may never end or wait for ever, and has no size to show progress by.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return NOT_A_REGULAR_FILE;
    }
    // NOLINTNEXTLINE(*-reinterpret-cast)
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(file);
        return static_cast<int>(ERROR_TOO_MANY_OPEN_FILES);
    }
    return FileReader(descriptor);
}

FileReader::FileReader(FileReader&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::_close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

FileReader::~FileReader() {
    if (descriptor_ >= 0) {
        ::_close(descriptor_);
    }
}

// Not const: every read moves the file position.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::variant<std::size_t, int> FileReader::read(std::span<char> buffer) {
    // One ReadFile takes at most 4 GiB - 1; a shorter read is a normal result.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 0x7FFFFFFFU));
    DWORD count = 0;
    if (::ReadFile(handle_of(descriptor_), buffer.data(), wanted, &count, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
            return std::size_t{0};
        }
        return static_cast<int>(error);
    }
    return static_cast<std::size_t>(count);
}

// As the folder's listing stamps a file: its size and last write time; the listing tells no file index.
std::optional<FileStamp> FileReader::stamp() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle_of(descriptor_), &info) == 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32U) | info.nFileSizeLow;
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32U) | info.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

}  // namespace zanfer::platform
