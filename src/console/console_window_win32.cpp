#include "console/console_window.h"

#include "platform/console/terminal.h"

namespace zanfer::console {

// A program started from the file manager has no standard output: it opens a console of its own.
ConsoleWindow open_console_window(const std::vector<std::filesystem::path>& /*files*/, bool /*may_hand_off*/) {
    if (platform::stdout_is_terminal()) {
        return ConsoleWindow::as_is;
    }
    return platform::open_own_console() ? ConsoleWindow::own : ConsoleWindow::as_is;
}

}  // namespace zanfer::console
