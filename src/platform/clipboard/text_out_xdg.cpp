#include "platform/clipboard/text_out.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/process.h"
#include "platform/process/environment.h"

namespace zanfer::platform {
namespace {

// Clipboard programs in order of preference; only those whose display server is around.
std::vector<std::vector<std::string>> clipboard_commands() {
    std::vector<std::vector<std::string>> commands;
    if (environment_has("WAYLAND_DISPLAY")) {
        commands.push_back({"wl-copy"});
    }
    if (environment_has("DISPLAY")) {
        commands.push_back({"xclip", "-selection", "clipboard"});
        commands.push_back({"xsel", "--clipboard", "--input"});
    }
    return commands;
}

// Writes everything it can. A helper that exits without reading its input must not take the program down with
// SIGPIPE: the signal is blocked on this thread for the write and a signal it raised is taken back before unblocking.
void write_to_helper(int output, std::string_view text) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);

    const bool broken = !write_all(output, text) && errno == EPIPE;
    if (broken && !already_pending) {
        const timespec no_wait{};
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool copy_to_clipboard(std::string_view text) {
    for (const auto& command : clipboard_commands()) {
        std::array<int, 2> ends = {-1, -1};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
            return false;
        }
        Descriptor read_end(ends[0]);
        Descriptor write_end(ends[1]);
        // The child gets the read end as standard input; the pipe's own descriptors are close-on-exec, so the
        // child holds no write end and sees the end of its input once we close ours. The helper stays in the
        // background to serve the text until another program takes the clipboard: it must hold none of our
        // streams open (a reader of our output would wait for it), and a session of its own keeps it through the
        // hang-up that ends our process group when the terminal we ran in closes.
        const auto child = spawn_process(command, {.input = ChildStream::from(read_end.get()),
                                                   .output = ChildStream::null_device(),
                                                   .error = ChildStream::null_device(),
                                                   .new_session = true});
        if (!child) {
            continue;  // not installed: try the next one
        }
        read_end.close();
        write_to_helper(write_end.get(), text);
        write_end.close();
        return wait_for_success(*child);
    }
    return false;
}

}  // namespace zanfer::platform
