// Programs started for the console face and waited for by it on POSIX systems (the terminal window a run shows in),
// started as every helper program of the platform is (posix/process.h).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zanfer::platform {

// Starts `command`, looked up on PATH, with this process's standard streams and `environment` ("NAME=value" each)
// as its whole environment. The caller reaps the child. Nothing when it cannot be started (not installed, not
// runnable).
std::optional<pid_t> start_program(const std::vector<std::string>& command,
                                   const std::vector<std::string>& environment);

enum class ChildState {
    running,
    succeeded,  // exited with status 0
    failed,     // exited with another status, was ended by a signal, or is no child of this process
};

// Looks at the child without waiting for it; a child that has ended is reaped.
ChildState child_state(pid_t child);

// Waits for the child, through interruptions; true when it exited with status 0.
bool wait_for_success(pid_t child);

}  // namespace zanfer::platform
