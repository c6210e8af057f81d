/*
 * Turns argv into paths, leaving out the program's own name.
 */
#include "platform/process/command_line.h"

#include <span>

namespace zanfer::platform {

std::vector<std::filesystem::path> command_line_arguments(int argc, char** argv) {
    std::vector<std::filesystem::path> arguments;
    // With argc 0, argc - 1 would wrap to a huge span length.
    if (argc <= 1 || argv == nullptr) {
        return arguments;
    }
    for (const char* argument : std::span(argv + 1, static_cast<std::size_t>(argc - 1))) {
        arguments.emplace_back(argument);
    }
    return arguments;
}

}  // namespace zanfer::platform
