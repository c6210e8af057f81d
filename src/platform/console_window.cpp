#include "platform/console_window.h"

namespace zanfer::platform {

ConsolePlan plan_console(const RunSurroundings& surroundings) {
    if (surroundings.in_own_window) {
        return ConsolePlan::own_window;
    }
    // A shell's run, whatever its output was redirected to, and a run away from any desktop (cron, ssh) write
    // where they were told to.
    if (surroundings.controlling_terminal || !surroundings.desktop) {
        return ConsolePlan::as_is;
    }
    switch (surroundings.output) {
        case OutputKind::terminal:
        case OutputKind::pipe:  // someone reads it
            return ConsolePlan::as_is;
        case OutputKind::file:  // the output stays there; it may be the session's log, which nobody reads
            return ConsolePlan::notify;
        case OutputKind::unwatched:
            break;
    }
    return ConsolePlan::open_terminal_window;
}

std::vector<std::vector<std::string>> terminal_commands(const std::vector<std::string>& command) {
    // The desktop's choice first (xdg-terminal-exec, Debian's x-terminal-emulator), then the desktops' own
    // terminals, then the others; each with the option after which the rest is the command and its arguments.
    const std::vector<std::vector<std::string>> terminals = {
        {"xdg-terminal-exec"},    {"x-terminal-emulator", "-e"},
        {"gnome-terminal", "--"}, {"konsole", "-e"},
        {"xfce4-terminal", "-x"}, {"mate-terminal", "-x"},
        {"terminator", "-x"},     {"kitty"},
        {"alacritty", "-e"},      {"foot"},
        {"xterm", "-e"},
    };
    std::vector<std::vector<std::string>> commands;
    commands.reserve(terminals.size());
    for (const auto& terminal : terminals) {
        auto full = terminal;
        full.insert(full.end(), command.begin(), command.end());
        commands.push_back(std::move(full));
    }
    return commands;
}

}  // namespace zanfer::platform
