// Opening links through xdg-open, the desktop's own choice of browser.
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/open_url.h"
#include "platform/posix_process.h"

namespace zanfer::platform {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

// Only web links: a file:// or custom-scheme URL from a server's answer must not start local programs.
bool is_web_url(std::string_view url) {
    std::size_t scheme = 0;
    if (starts_with_ignoring_case(url, "https://")) {
        scheme = 8;
    } else if (starts_with_ignoring_case(url, "http://")) {
        scheme = 7;
    } else {
        return false;
    }
    const bool has_control = std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return url.size() > scheme && !has_control;
}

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
