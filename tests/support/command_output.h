// Runs a shell command line for a test and gathers what it prints: the drivers that start the built program
// through a helper script (a terminal, a virtual display, Wine) all read its output the same way.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace zanfer {

// `word` as one single-quoted word of a POSIX shell, whatever it holds.
inline std::string shell_quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct CommandOutput {
    std::string output;  // standard output, byte for byte
    int status = -1;     // as pclose gives it: 0 when the command exited with 0; -1 when it could not start
};

inline CommandOutput run_command(const std::string& command) {
    CommandOutput result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), count);
    }
    result.status = ::pclose(pipe);
    return result;
}

}  // namespace zanfer
