#include <windows.h>

#include <string>

#include "platform/settings_folder.h"

namespace zanfer::platform {

// The Windows program is portable: its settings stay beside it, so there is no other folder to move to.
std::optional<std::filesystem::path> user_config_directory() { return std::nullopt; }

bool directory_is_writable(const std::filesystem::path& directory) {
    // A folder's access list decides, which its attributes do not tell: a file made there and gone when closed.
    const std::wstring probe = (directory / L"ZanferUploader.write-probe").wstring();
    const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_EXISTS;
    }
    ::CloseHandle(file);
    return true;
}

}  // namespace zanfer::platform
