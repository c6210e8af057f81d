#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/files/settings_folder.h"

namespace zanfer::platform {

// Roaming, as settings are: they follow the user to another machine of the same domain.
std::optional<std::filesystem::path> user_config_directory() {
    PWSTR folder = nullptr;
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)) && folder != nullptr &&
        *folder != L'\0') {
        path = std::filesystem::path(folder);
    }
    CoTaskMemFree(folder);
    return path;
}

std::string user_settings_folder_text(std::string_view folder_name) {
    return "%APPDATA%\\" + std::string(folder_name) + "\\";
}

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
