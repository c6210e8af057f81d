#include "platform/win32/handle.h"

#include <algorithm>
#include <cstddef>

namespace zanfer::platform {

void Handle::close() {
    if (valid()) {
        ::CloseHandle(handle_);
    }
    handle_ = nullptr;
}

bool write_all(HANDLE handle, std::string_view bytes) {
    constexpr std::size_t LARGEST_WRITE = std::size_t{1} << 20U;
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min(bytes.size(), LARGEST_WRITE));
        if (::WriteFile(handle, bytes.data(), piece, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace zanfer::platform
