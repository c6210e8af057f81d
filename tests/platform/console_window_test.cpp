// How a console run started without a terminal shows itself on a POSIX desktop, case by case.
#include "platform/console_window.h"

#include <gtest/gtest.h>

namespace zanfer::platform {
namespace {

// Each row is one call of plan_console. The output kind changes the plan only in rows whose flags
// are false, false, true: unwatched opens a window, a file gives notify, a pipe or a terminal
// leaves the run as it is.
TEST(ConsoleWindow, OpensATerminalWindowOnlyForADesktopRunThatNobodyWatches) {
    using enum OutputKind;
    // The values are positional, so a new row must keep their order. By the case names, the flags
    // tell of a run in the window opened for it, of a controlling terminal and of a desktop.
    const struct {
        const char* name;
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plan_console(c.surroundings), c.plan) << c.name;
    }
}

TEST(ConsoleWindow, TerminalsGetTheCommandAsSeparateArguments) {
    // Joined into one shell line, these would split at the blanks and run the $(touch x); as
    // separate arguments they must arrive byte for byte.
    const std::vector<std::string> command = {"/opt/zanfer uploader/zanfer-uploader", "/tmp/a b.txt",
                                              "/tmp/$(touch x)'\";.txt", "/tmp/-e"};
    const auto commands = terminal_commands(command);
    const std::vector<std::vector<std::string>> leads = {
        {"xdg-terminal-exec"}, {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"},
        {"konsole", "-e"},     {"xfce4-terminal", "-x"},
    };
    // Stops here if the list is short, since the loop indexes it. The extra one is the xterm
    // entry, so at least six are needed.
    ASSERT_GE(commands.size(), leads.size() + 1);
    for (std::size_t i = 0; i < leads.size(); ++i) {
        auto expected = leads[i];
        expected.insert(expected.end(), command.begin(), command.end());
        EXPECT_EQ(commands[i], expected);
    }
    auto xterm = std::vector<std::string>{"xterm", "-e"};
    xterm.insert(xterm.end(), command.begin(), command.end());
    // Looked up from the back, so entries may be added between the five leads and xterm without
    // touching this test.
    EXPECT_EQ(commands.back(), xterm);  // everywhere X is, the last resort
}

}  // namespace
}  // namespace zanfer::platform
