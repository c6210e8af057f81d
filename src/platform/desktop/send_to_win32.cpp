// The user's Send-to folder (FOLDERID_SendTo) and the program's shortcut in it, made and read through the shell's
// own link object (IShellLinkW, stored through IPersistFile), as Explorer makes its shortcuts.
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/desktop/send_to.h"
#include "platform/files/executable_path.h"
#include "platform/os_error.h"
#include "platform/win32/com.h"

namespace zanfer::platform {
namespace {

constexpr const wchar_t* SHORTCUT_NAME = L"Zanfer Uploader.lnk";

// The system's words for a failed call: a Windows error's as everywhere else, any other result with its number.
std::string describe(HRESULT result) {
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
        return describe_os_error(static_cast<int>(HRESULT_CODE(result)));
    }
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "0x%08lX", static_cast<unsigned long>(result));
    return os_error_text(static_cast<int>(result)) + " (" + number.data() + ")";
}

// The shortcut's place; with `create`, the Send-to folder is made when the profile lacks it.
std::optional<std::filesystem::path> shortcut_path(bool create, HRESULT& result) {
    PWSTR folder = nullptr;
    result = SHGetKnownFolderPath(FOLDERID_SendTo, create ? DWORD{KF_FLAG_CREATE} : DWORD{0}, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(result) && folder != nullptr) {
        path = std::filesystem::path(folder) / SHORTCUT_NAME;
    }
    CoTaskMemFree(folder);
    return path;
}

ComPointer<IShellLinkW> new_link(HRESULT& result) {
    IShellLinkW* link = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link));
    return ComPointer<IShellLinkW>(SUCCEEDED(result) ? link : nullptr);
}

ComPointer<IPersistFile> storage_of(IShellLinkW& link, HRESULT& result) {
    IPersistFile* file = nullptr;
    result = link.QueryInterface(IID_PPV_ARGS(&file));
    return ComPointer<IPersistFile>(SUCCEEDED(result) ? file : nullptr);
}

// Where the shortcut at `path` leads, as the shell resolves it without searching for a moved target.
std::optional<std::filesystem::path> target_of(const std::filesystem::path& path) {
    HRESULT result = S_OK;
    const auto link = new_link(result);
    const auto file = link ? storage_of(*link, result) : nullptr;
    if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    // The longest path the system has; a shortcut keeps its target's full length.
    std::wstring target(32768, L'\0');
    if (link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, 0) != S_OK) {
        return std::nullopt;
    }
    target.resize(target.find(L'\0'));
    return std::filesystem::path(target);
}

std::optional<std::string> make_shortcut(const std::filesystem::path& path, const std::filesystem::path& executable) {
    HRESULT result = S_OK;
    const auto link = new_link(result);
    if (!link) {
        return describe(result);
    }
    const auto file = storage_of(*link, result);
    if (!file) {
        return describe(result);
    }
    if (FAILED(result = link->SetPath(executable.c_str())) ||
        FAILED(result = link->SetWorkingDirectory(executable.parent_path().c_str())) ||
        FAILED(result = file->Save(path.c_str(), TRUE))) {
        return describe(result);
    }
    return std::nullopt;
}

}  // namespace

bool send_to_offered() { return true; }

bool send_to_shortcut_present() {
    const ComScope com;
    HRESULT result = S_OK;
    const auto path = shortcut_path(false, result);
    const auto executable = executable_path();
    if (!path || !executable) {
        return false;
    }
    const auto target = target_of(*path);
    // The same file, however its path is spelt (case, short names, a link's own spelling).
    std::error_code error;
    return target && std::filesystem::equivalent(*target, *executable, error) && !error;
}

std::optional<std::string> set_send_to_shortcut(bool present) {
    const ComScope com;
    HRESULT result = S_OK;
    const auto path = shortcut_path(present, result);
    if (!path) {
        return describe(result);
    }
    if (!present) {
        if (DeleteFileW(path->c_str())) {
            return std::nullopt;
        }
        const DWORD error = GetLastError();
        // Nothing there, or not even the folder: nothing to take away.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return std::nullopt;
        }
        return describe_os_error(static_cast<int>(error));
    }
    const auto executable = executable_path();
    if (!executable) {
        return describe_os_error(static_cast<int>(GetLastError()));
    }
    return make_shortcut(*path, *executable);
}

}  // namespace zanfer::platform
