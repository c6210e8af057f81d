#include "console/console_window.h"

#include <chrono>
#include <string>
#include <vector>

#include "console/terminal_hand_off.h"
#include "platform/console/surroundings.h"
#include "platform/files/executable_path.h"
#include "platform/process/child_process.h"
#include "platform/process/environment.h"

namespace zanfer::console {
namespace {

RunSurroundings surroundings() {
    return {.in_own_window = platform::environment_has(std::string(OWN_WINDOW_VARIABLE).c_str()),
            .controlling_terminal = platform::has_controlling_terminal(),
            .desktop = platform::desktop_session(),
            .output = platform::stdout_kind()};
}

// True when the run in a terminal window has taken the files; it is waited for, so the run in it is over (or, for
// terminals that hand the command to a server of theirs, under way) when this returns. False when no terminal
// could be started, the one started failed, or the run in it did not claim the files in time: they are this run's
// to upload. The files go as separate arguments, never through a shell.
bool run_in_terminal_window(const std::vector<std::filesystem::path>& files) {
    // The executable itself, so the new run is this program whatever PATH holds.
    const auto executable = platform::executable_path();
    auto listener = HandOffListener::open();
    if (!executable || !listener) {
        return false;
    }
    std::vector<std::string> command{executable->string()};
    for (const auto& file : files) {
        command.push_back(file.string());
    }
    // This process's environment with the mark of a run in its own window, which names where to claim the files.
    const auto environment = platform::environment_with(OWN_WINDOW_VARIABLE, listener->address());

    for (const auto& terminal : terminal_commands(command, platform::environment_value("XDG_CURRENT_DESKTOP"))) {
        const auto child = platform::start_program(terminal, environment);
        if (!child) {
            continue;  // not installed: the next one
        }
        // The first terminal that starts is the only one tried: when it fails, the files go from here at once,
        // rather than after a round of terminals that may each fail the same way or wait out the patience.
        const auto outcome = listener->wait(*child, std::chrono::seconds(HAND_OFF_PATIENCE_SECONDS));
        if (outcome == HandOffOutcome::claimed && !listener->terminal_ended()) {
            platform::wait_for_success(*child);
        }
        return outcome == HandOffOutcome::claimed;
    }
    return false;
}

}  // namespace

ConsoleWindow open_console_window(const std::vector<std::filesystem::path>& files, bool may_hand_off) {
    RunSurroundings around = surroundings();
    bool unclaimed = false;
    if (around.in_own_window) {
        // The run that opened the window answers within its patience; twice that is more than any genuine wait.
        const auto patience = std::chrono::seconds(2 * HAND_OFF_PATIENCE_SECONDS);
        switch (claim_hand_off(platform::environment_value(std::string(OWN_WINDOW_VARIABLE).c_str()), patience)) {
            case ClaimOutcome::granted:
                return ConsoleWindow::own;
            case ClaimOutcome::taken_back:
                return ConsoleWindow::taken_back;
            case ClaimOutcome::no_hand_off:
                unclaimed = true;
                around.in_own_window = false;
                break;
        }
    }
    switch (plan_console(around)) {
        case ConsolePlan::as_is:
            return unclaimed ? ConsoleWindow::unclaimed : ConsoleWindow::as_is;
        case ConsolePlan::own_window:
            return ConsoleWindow::own;
        case ConsolePlan::notify:
            return ConsoleWindow::unseen;
        case ConsolePlan::open_terminal_window:
            break;
    }
    return may_hand_off && run_in_terminal_window(files) ? ConsoleWindow::handed_over : ConsoleWindow::unseen;
}

}  // namespace zanfer::console
