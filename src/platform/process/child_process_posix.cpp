/*
 * Starts a child with exactly the environment it is given, and polls it with waitpid, which reaps
 * it once it has ended.
 */
#include "platform/process/child_process.h"

#include <sys/wait.h>

#include <cerrno>

#include "platform/posix/process.h"

namespace zanfer::platform {

std::optional<pid_t> start_program(const std::vector<std::string>& command,
                                   const std::vector<std::string>& environment) {
    // Only pointers into the caller's strings, closed by a null as an environment array must be.
    std::vector<const char*> variables;
    variables.reserve(environment.size() + 1);
    for (const auto& variable : environment) {
        variables.push_back(variable.c_str());
    }
    variables.push_back(nullptr);
    return spawn_process(command, {}, variables.data());
}

ChildState child_state(pid_t child) {
    int status = 0;
    pid_t ended = -1;
    do {
        ended = ::waitpid(child, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    // With WNOHANG, 0 means still running; -1, as for a child already reaped by an earlier call,
    // counts as failed.
    if (ended != child && ended >= 0) {
        return ChildState::running;
    }
    return ended >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildState::succeeded : ChildState::failed;
}

}  // namespace zanfer::platform
