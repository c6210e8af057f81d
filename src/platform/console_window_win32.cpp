#include "platform/console_window.h"

#include "platform/console/terminal.h"

namespace zanfer::platform {

// A program started from the file manager has no standard output: it opens a console of its own.
ConsoleWindow open_console_window(const std::vector<std::filesystem::path>& /*files*/) {
    if (stdout_is_terminal()) {
        return ConsoleWindow::as_is;
    }
    return open_own_console() ? ConsoleWindow::own : ConsoleWindow::as_is;
}

// Every Windows run that nobody would see opens its console, so there is nothing to notify.
void notify_desktop(std::string_view /*title*/, std::string_view /*body*/) {}

}  // namespace zanfer::platform
