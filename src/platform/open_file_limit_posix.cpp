/*
 * Raises the process's soft limit on open files to its hard limit, which needs no privilege.
 */
#include <sys/resource.h>

#include "platform/open_file_limit.h"

namespace zanfer::platform {

std::optional<std::uint64_t> raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return std::nullopt;
    }
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // When this is refused, limit keeps the old soft value, which is then returned.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace zanfer::platform
