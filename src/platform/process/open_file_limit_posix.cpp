#include <sys/resource.h>

#include "platform/process/open_file_limit.h"

namespace zanfer::platform {
namespace {

// Written once, at start, before any thread runs; read by whoever starts a child afterwards.
std::optional<std::uint64_t> starting_limit;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

std::optional<std::uint64_t> raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return std::nullopt;
    }
    if (!starting_limit) {
        starting_limit = static_cast<std::uint64_t>(limit.rlim_cur);
    }
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::optional<std::uint64_t> starting_open_file_limit() { return starting_limit; }

}  // namespace zanfer::platform
