// The Windows build the tests of both faces may run under Wine.
#pragma once

#include <cstdlib>
#include <string>

namespace zanfer {

// The windows preset's build directory, as the environment names it (ZANFER_WINDOWS_BUILD), or nothing.
inline std::string windows_build() {
    const char* build = std::getenv("ZANFER_WINDOWS_BUILD");  // NOLINT(concurrency-mt-unsafe): read-only
    return build != nullptr ? build : "";
}

}  // namespace zanfer
