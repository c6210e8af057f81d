#include "platform/win32/long_path.h"

#include <windows.h>

namespace zanfer::platform {
namespace {

// A directory's own name may not come within 12 characters of MAX_PATH (room for an 8.3 file name).
constexpr std::size_t PLAIN_PATH_LIMIT = MAX_PATH - 12;

}  // namespace

std::wstring system_path(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        return text;  // already a form the system takes as it stands
    }
    // The extended form is passed to the file system without any of the usual resolution, so the path is made
    // full first.
    const DWORD needed = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return text;
    }
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        return text;
    }
    full.resize(written);
    if (full.size() < PLAIN_PATH_LIMIT) {
        return text;
    }
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

}  // namespace zanfer::platform
