#include <windows.h>

#include <string>

#include "platform/files/executable_path.h"

namespace zanfer::platform {

std::optional<std::filesystem::path> executable_path() {
    // MAX_PATH is no limit for a long path: the buffer grows until the whole name fits, up to the longest
    // path the system has (32,767 characters).
    constexpr DWORD LONGEST = 32768;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < size) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        if (size >= LONGEST) {
            return std::nullopt;
        }
        buffer.resize(std::min<std::size_t>(buffer.size() * 2, LONGEST));
    }
}

}  // namespace zanfer::platform
