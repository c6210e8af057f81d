#include "console/console_window.h"

#include <algorithm>

namespace zanfer::console {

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
        case platform::OutputKind::terminal:
        case platform::OutputKind::pipe:  // someone reads it
            return ConsolePlan::as_is;
        case platform::OutputKind::file:    // the output stays there; it may be the session's log, which nobody reads
        case platform::OutputKind::socket:  // a service's log is kept, and is no place for a terminal window
            return ConsolePlan::notify;
        case platform::OutputKind::unwatched:
            break;
    }
    return ConsolePlan::open_terminal_window;
}

namespace {

// The terminals a desktop comes with, by the name it gives itself in XDG_CURRENT_DESKTOP.
std::vector<std::vector<std::string>> desktop_terminals(std::string_view desktop) {
    if (desktop == "GNOME") {
        return {{"kgx", "--"}, {"gnome-terminal", "--"}};
    }
    if (desktop == "X-Cinnamon") {
        return {{"gnome-terminal", "--"}};
    }
    if (desktop == "KDE") {
        return {{"konsole", "-e"}};
    }
    if (desktop == "XFCE") {
        return {{"xfce4-terminal", "-x"}};
    }
    if (desktop == "MATE") {
        return {{"mate-terminal", "-x"}};
    }
    return {};
}

}  // namespace

std::vector<std::vector<std::string>> terminal_commands(const std::vector<std::string>& command,
                                                        std::string_view desktop) {
    // Each with the option after which the rest is the command and its arguments.
    std::vector<std::vector<std::string>> terminals = {{"xdg-terminal-exec"}};
    // XDG_CURRENT_DESKTOP lists names, most specific first ("ubuntu:GNOME").
    while (!desktop.empty()) {
        const auto end = desktop.find(':');
        for (auto& own : desktop_terminals(desktop.substr(0, end))) {
            terminals.push_back(std::move(own));
        }
        desktop.remove_prefix(end == std::string_view::npos ? desktop.size() : end + 1);
    }
    const std::vector<std::vector<std::string>> others = {
        {"x-terminal-emulator", "-e"},
        {"kgx", "--"},
        {"gnome-terminal", "--"},
        {"konsole", "-e"},
        {"xfce4-terminal", "-x"},
        {"mate-terminal", "-x"},
        {"terminator", "-x"},
        {"kitty"},
        {"alacritty", "-e"},
        {"foot"},
        {"xterm", "-e"},
    };
    for (const auto& other : others) {
        if (std::find(terminals.begin(), terminals.end(), other) == terminals.end()) {
            terminals.push_back(other);
        }
    }
    for (auto& terminal : terminals) {
        terminal.insert(terminal.end(), command.begin(), command.end());
    }
    return terminals;
}

}  // namespace zanfer::console
