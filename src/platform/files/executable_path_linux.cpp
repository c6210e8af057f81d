/*
 * Finds the running program by reading the link the kernel keeps for it in /proc, reporting
 * failure as nothing.
 */
#include "platform/files/executable_path.h"

#include <system_error>

namespace zanfer::platform {

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace zanfer::platform
