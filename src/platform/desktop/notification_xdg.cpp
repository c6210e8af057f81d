#include "platform/desktop/notification.h"

#include <string>
#include <vector>

#include "platform/posix/process.h"

namespace zanfer::platform {
namespace {

// The body is shown as markup by most notification servers.
std::string escaped_markup(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

void notify_desktop(std::string_view title, std::string_view body) {
    const std::vector<std::string> command = {
        "notify-send",       "--app-name=" + std::string(title), "--icon=zanfer-uploader", "--", std::string(title),
        escaped_markup(body)};
    const auto child = spawn_process(command, {.input = ChildStream::null_device(),
                                               .output = ChildStream::null_device(),
                                               .error = ChildStream::null_device(),
                                               .new_session = false});
    if (child) {
        wait_for_success(*child);
    }
}

}  // namespace zanfer::platform
