// The process's command-line arguments, split by the platform's own rules.
#pragma once

#include <filesystem>
#include <vector>

namespace zanfer::platform {

// The arguments after the program's own name, in order. On POSIX they are
// argv as given; on Windows the process command line is split as the system
// splits it, and argc/argv are ignored.
std::vector<std::filesystem::path> command_line_arguments(int argc, char** argv);

}  // namespace zanfer::platform
