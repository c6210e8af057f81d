// Opening links through xdg-open, the desktop's own choice of browser.
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/posix/process.h"
#include "platform/process/open_url.h"
#include "platform/process/web_url.h"

namespace zanfer::platform {
namespace {

// The opener may wait for the browser to exit; a thread of its own reaps it so that no zombie stays behind and
// the caller does not wait.
void reap_later(pid_t child) {
    try {
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child stays a zombie until the program ends, which harms nothing else.
    }
}

}  // namespace

bool open_url(std::string_view url) {
    if (!is_web_url(url)) {
        return false;
    }
    // Browsers write plenty to their streams; none of it is the program's. A session of its own, so a browser
    // started here outlives the window and the terminal it was started from.
    const auto child = spawn_process({"xdg-open", std::string(url)}, {.input = ChildStream::null_device(),
                                                                      .output = ChildStream::null_device(),
                                                                      .error = ChildStream::null_device(),
                                                                      .new_session = true});
    if (!child) {
        return false;
    }
    reap_later(*child);
    return true;
}

}  // namespace zanfer::platform
