// Where a console run shows itself when it was started with no terminal to write to: a console window of its own
// on Windows; on a POSIX desktop a terminal window that runs the program again, or, where none can be had, a
// desktop notification of the summary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::platform {

// What the run does about its output, decided once at its start.
enum class ConsoleWindow {
    as_is,        // standard output as it stands: a terminal, a pipe, a file, or no desktop to open a window on
    own,          // the run shows in a window of its own: it ends with the prompt and waits for a key
    handed_over,  // a terminal window ran the same files in a new run of the program: nothing is left to do here
    unseen,       // standard output as it stands, but nobody watches it: the summary goes to a notification too
};

// Decides and does what it takes. Windows opens a console when standard output is none. POSIX, started from the
// desktop with no terminal (files dropped on the launcher), runs the executable again with `files` in a terminal
// window (xdg-terminal-exec, x-terminal-emulator, then the common terminals) and returns when that has ended.
ConsoleWindow open_console_window(const std::vector<std::filesystem::path>& files);

// Shows a desktop notification from the program (POSIX: notify-send, when there is one); Windows runs always
// have a console, so there it does nothing.
void notify_desktop(std::string_view title, std::string_view body);

// The POSIX decision, apart from the system so that every case can be tested.
enum class OutputKind {
    terminal,
    pipe,
    file,
    unwatched,  // no standard output, the null device, a socket (a session's log)
};
struct RunSurroundings {
    bool in_own_window = false;  // this run is the one a terminal window was opened for
    bool controlling_terminal = false;
    bool desktop = false;  // DISPLAY or WAYLAND_DISPLAY is set
    OutputKind output = OutputKind::unwatched;
};
enum class ConsolePlan { as_is, own_window, open_terminal_window, notify };
ConsolePlan plan_console(const RunSurroundings& surroundings);

// The argument vectors that run `command` in a new terminal window, in the order they are tried.
std::vector<std::vector<std::string>> terminal_commands(const std::vector<std::string>& command);

// Marks the environment of the run that a terminal window was opened for.
inline constexpr std::string_view OWN_WINDOW_VARIABLE = "ZANFER_UPLOADER_OWN_TERMINAL";

}  // namespace zanfer::platform
