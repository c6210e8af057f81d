#include "platform/console_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/files/executable_path.h"
#include "platform/process/environment.h"
#include "platform/posix_hand_off.h"
#include "platform/posix/process.h"

namespace zanfer::platform {
namespace {

bool has_controlling_terminal() {
    int terminal = -1;
    do {
        terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    } while (terminal < 0 && errno == EINTR);
    if (terminal < 0) {
        return false;
    }
    ::close(terminal);
    return true;
}

OutputKind output_kind() {
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0) {
        return OutputKind::unwatched;
    }
    if (::isatty(STDOUT_FILENO) == 1) {
        return OutputKind::terminal;
    }
    if (S_ISFIFO(status.st_mode)) {
        return OutputKind::pipe;
    }
    if (S_ISREG(status.st_mode)) {
        return OutputKind::file;
    }
    if (S_ISSOCK(status.st_mode)) {
        return OutputKind::socket;
    }
    return OutputKind::unwatched;
}

RunSurroundings surroundings() {
    return {.in_own_window = environment_has(std::string(OWN_WINDOW_VARIABLE).c_str()),
            .controlling_terminal = has_controlling_terminal(),
            .desktop = environment_has("DISPLAY") || environment_has("WAYLAND_DISPLAY"),
            .output = output_kind()};
}

// This process's environment with the mark of a run in its own window, which names where to claim the files.
std::vector<std::string> marked_environment(const std::string& claim_address) {
    const std::string mark = std::string(OWN_WINDOW_VARIABLE) + "=";
    std::vector<std::string> variables;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): environ is a null-terminated C array
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(mark)) {
            variables.emplace_back(*entry);
        }
    }
    variables.push_back(mark + claim_address);
    return variables;
}

// True when the run in a terminal window has taken the files; it is waited for, so the run in it is over (or, for
// terminals that hand the command to a server of theirs, under way) when this returns. False when no terminal
// could be started, the one started failed, or the run in it did not claim the files in time: they are this run's
// to upload. The files go as separate arguments, never through a shell.
bool run_in_terminal_window(const std::vector<std::filesystem::path>& files) {
    // The executable itself, so the new run is this program whatever PATH holds.
    const auto executable = executable_path();
    auto listener = HandOffListener::open();
    if (!executable || !listener) {
        return false;
    }
    std::vector<std::string> command{executable->string()};
    for (const auto& file : files) {
        command.push_back(file.string());
    }
    const auto variables = marked_environment(listener->address());
    std::vector<const char*> environment;
    environment.reserve(variables.size() + 1);
    for (const auto& variable : variables) {
        environment.push_back(variable.c_str());
    }
    environment.push_back(nullptr);

    for (const auto& terminal : terminal_commands(command, environment_value("XDG_CURRENT_DESKTOP"))) {
        const auto child = spawn_process(terminal, {}, environment.data());
        if (!child) {
            continue;  // not installed: the next one
        }
        // The first terminal that starts is the only one tried: when it fails, the files go from here at once,
        // rather than after a round of terminals that may each fail the same way or wait out the patience.
        const auto outcome = listener->wait(*child, std::chrono::seconds(HAND_OFF_PATIENCE_SECONDS));
        if (outcome == HandOffOutcome::claimed && !listener->terminal_ended()) {
            wait_for_success(*child);
        }
        return outcome == HandOffOutcome::claimed;
    }
    return false;
}

// The body is shown as markup by most notification servers.
std::string escaped_markup(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

ConsoleWindow open_console_window(const std::vector<std::filesystem::path>& files) {
    RunSurroundings around = surroundings();
    bool unclaimed = false;
    if (around.in_own_window) {
        // The run that opened the window answers within its patience; twice that is more than any genuine wait.
        const auto patience = std::chrono::seconds(2 * HAND_OFF_PATIENCE_SECONDS);
        switch (claim_hand_off(environment_value(std::string(OWN_WINDOW_VARIABLE).c_str()), patience)) {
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
    return run_in_terminal_window(files) ? ConsoleWindow::handed_over : ConsoleWindow::unseen;
}

void notify_desktop(std::string_view title, std::string_view body) {
    const std::vector<std::string> command = {
        "notify-send",       "--app-name=" + std::string(title), "--icon=zanfer-uploader", "--", std::string(title),
        escaped_markup(body)};
    const auto child = spawn_process(command, {.input = ChildStream::null_device(),
                                               .output = ChildStream::null_device(),
                                               .error = ChildStream::null_device(),
                                               .new_session = false});
    if (child) {
        wait_for_success(*child);
    }
}

}  // namespace zanfer::platform
