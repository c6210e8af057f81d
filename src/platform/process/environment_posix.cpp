/*
 * Builds a child's environment as a copy, leaving this process's own unchanged.
 */
#include "platform/process/environment.h"

#include <unistd.h>

namespace zanfer::platform {

std::vector<std::string> environment_with(std::string_view name, std::string_view value) {
    // The "=" keeps longer names apart: for PATH, "PATH=/bin" is dropped but "PATHS=x" stays.
    const std::string mark = std::string(name) + "=";
    std::vector<std::string> variables;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): environ is a null-terminated C array
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(mark)) {
            variables.emplace_back(*entry);
        }
    }
    // Added last, even when the name was not set before.
    variables.push_back(mark + std::string(value));
    return variables;
}

}  // namespace zanfer::platform
