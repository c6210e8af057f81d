#include "platform/console/surroundings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/environment.h"

namespace zanfer::platform {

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

OutputKind stdout_kind() {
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

bool desktop_session() { return environment_has("DISPLAY") || environment_has("WAYLAND_DISPLAY"); }

}  // namespace zanfer::platform
