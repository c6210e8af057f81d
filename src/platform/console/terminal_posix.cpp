#include "platform/console/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zanfer::platform {

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool open_own_console() { return false; }

void write_stdout(std::string_view text) {
    if (!text.empty()) {  // an empty view may carry a null pointer, which fwrite must not get
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
}

void prompt_for_key(std::string_view prompt) {
    write_stdout(prompt);
    wait_for_key();
    write_stdout("\n");
}

void wait_for_key() {
    // The controlling terminal rather than standard input: the key is the user's, whatever stdin was redirected to.
    int terminal = -1;
    do {
        terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    } while (terminal < 0 && errno == EINTR);
    if (terminal < 0) {
        return;
    }

    termios saved{};
    const bool have_mode = ::tcgetattr(terminal, &saved) == 0;
    if (have_mode) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(terminal, TCSANOW, &raw);
    }

    char key = 0;
    while (::read(terminal, &key, 1) < 0 && errno == EINTR) {
    }

    if (have_mode) {
        ::tcsetattr(terminal, TCSANOW, &saved);
    }
    ::close(terminal);
}

}  // namespace zanfer::platform
