// Reading the environment on POSIX systems. Nothing in the program sets variables, so any thread may read them.
#pragma once

#include <cstdlib>
#include <string>

namespace zanfer::platform {

// The variable's value; empty when it is not set.
inline std::string environment_value(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    return value != nullptr ? value : "";
}

// Whether the variable is set to something other than the empty text.
inline bool environment_has(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    return value != nullptr && *value != '\0';
}

}  // namespace zanfer::platform
