// How a console run started without a terminal shows itself on a free desktop, case by case.
#include "console/console_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zanfer::console {
namespace {

// The cases fix an order of precedence. A run already in a window opened for it keeps that window
// whatever else holds; next, a controlling terminal or a missing desktop leaves the run as it is.
// After that the kind of output decides: unwatched opens a window, a file or socket gets a
// notification, a pipe or terminal is left alone.
TEST(ConsoleWindow, OpensATerminalWindowOnlyForADesktopRunThatNobodyWatches) {
    using enum platform::OutputKind;
    const struct {
        const char* name;
        // Positional values: in its own window, has a controlling terminal, has a desktop, kind of
        // output. So {false, false, true, file} gives notify, and turning the second to true gives
        // as_is.
        RunSurroundings surroundings;
        ConsolePlan plan;
    } cases[] = {
        {"dropped on the launcher: no terminal, output unwatched",
         {false, false, true, unwatched},
         ConsolePlan::open_terminal_window},
        {"the run in the window opened for it", {true, false, true, file}, ConsolePlan::own_window},
        {"the run in its window, even on a terminal", {true, true, true, terminal}, ConsolePlan::own_window},
        {"from a shell", {false, true, true, terminal}, ConsolePlan::as_is},
        {"from a shell into a pipe", {false, true, true, pipe}, ConsolePlan::as_is},
        {"from a shell into a file", {false, true, true, file}, ConsolePlan::as_is},
        {"from a shell into the null device", {false, true, true, unwatched}, ConsolePlan::as_is},
        {"no desktop (cron, ssh)", {false, false, false, unwatched}, ConsolePlan::as_is},
        {"no desktop, into a file", {false, false, false, file}, ConsolePlan::as_is},
        {"desktop program reading the output through a pipe", {false, false, true, pipe}, ConsolePlan::as_is},
        {"on a terminal that is not the controlling one", {false, false, true, terminal}, ConsolePlan::as_is},
        {"the session's log file", {false, false, true, file}, ConsolePlan::notify},
        {"a service logging to the journal", {false, false, true, socket}, ConsolePlan::notify},
        {"a socket from a shell", {false, true, true, socket}, ConsolePlan::as_is},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plan_console(c.surroundings), c.plan) << c.name;
    }
}

TEST(ConsoleWindow, TerminalsGetTheCommandAsSeparateArguments) {
    // Blanks, quotes, a command substitution and a semicolon must come through untouched: each
    // path stays one element of the argument list, with no quoting added.
    const std::vector<std::string> command = {"/opt/zanfer uploader/zanfer-uploader", "/tmp/a b.txt",
                                              "/tmp/$(touch x)'\";.txt", "/tmp/-e"};
    const auto commands = terminal_commands(command, "");
    // Each lead is the program and the option after which it takes a command; xdg-terminal-exec
    // takes the command directly. With no desktop named, this is the plain order.
    const std::vector<std::vector<std::string>> leads = {
        {"xdg-terminal-exec"}, {"x-terminal-emulator", "-e"}, {"kgx", "--"}, {"gnome-terminal", "--"},
        {"konsole", "-e"},     {"xfce4-terminal", "-x"},
    };
    // Stops the test before the loop could index past the end. The bound is a minimum, so other
    // terminals may stand between these six and the final xterm.
    ASSERT_GE(commands.size(), leads.size() + 1);
    for (std::size_t i = 0; i < leads.size(); ++i) {
        auto expected = leads[i];
        expected.insert(expected.end(), command.begin(), command.end());
        EXPECT_EQ(commands[i], expected);
    }
    auto xterm = std::vector<std::string>{"xterm", "-e"};
    xterm.insert(xterm.end(), command.begin(), command.end());
    EXPECT_EQ(commands.back(), xterm);  // everywhere X is, the last resort
}

// The desktop's chosen terminal first, then the desktop's own, before Debian's alternative (which may name any
// terminal a package happened to bring); each terminal is tried once.
TEST(ConsoleWindow, TheDesktopsOwnTerminalComesBeforeTheAlternative) {
    const struct {
        // May be a list separated by colons: in ubuntu:GNOME the second entry matches.
        const char* desktop;
        // The expected start of the list, by program name. For KDE, konsole moves from fifth place
        // to second and x-terminal-emulator and kgx each drop one place.
        std::vector<std::string> first;
    } cases[] = {
        {"GNOME", {"xdg-terminal-exec", "kgx", "gnome-terminal", "x-terminal-emulator"}},
        {"ubuntu:GNOME", {"xdg-terminal-exec", "kgx", "gnome-terminal", "x-terminal-emulator"}},
        {"KDE", {"xdg-terminal-exec", "konsole", "x-terminal-emulator", "kgx"}},
        {"XFCE", {"xdg-terminal-exec", "xfce4-terminal", "x-terminal-emulator", "kgx"}},
        {"MATE", {"xdg-terminal-exec", "mate-terminal", "x-terminal-emulator", "kgx"}},
        {"X-Cinnamon", {"xdg-terminal-exec", "gnome-terminal", "x-terminal-emulator", "kgx"}},
        {"Hyprland", {"xdg-terminal-exec", "x-terminal-emulator", "kgx", "gnome-terminal"}},
        {"gnome", {"xdg-terminal-exec", "x-terminal-emulator", "kgx", "gnome-terminal"}},  // names are exact
        {"", {"xdg-terminal-exec", "x-terminal-emulator", "kgx", "gnome-terminal"}},
    };
    for (const auto& c : cases) {
        const auto commands = terminal_commands({"/usr/bin/zanfer-uploader", "/tmp/a"}, c.desktop);
        std::vector<std::string> names;
        for (const auto& command : commands) {
            // The command counts itself, so one means unique: a preferred terminal has to be moved
            // forward, not added a second time.
            EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                                    [&command](const auto& other) { return other.front() == command.front(); }),
                      1)
                << c.desktop << ": " << command.front();
            names.push_back(command.front());
        }
        // Cuts the list to the part being compared. A list that is too short would be padded with
        // empty names and fail the comparison.
        names.resize(c.first.size());
        EXPECT_EQ(names, c.first) << c.desktop;
    }
}

}  // namespace
}  // namespace zanfer::console
