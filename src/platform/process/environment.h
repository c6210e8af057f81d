// Reading the environment on POSIX systems. Nothing in the program sets variables, so any thread may read them.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// This process's environment ("NAME=value" each) with `name` set to `value` in place of what it held, for a child.
std::vector<std::string> environment_with(std::string_view name, std::string_view value);

}  // namespace zanfer::platform
