#include "platform/desktop/notification.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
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

// The id notify-send printed ("42" and a line end); nothing for anything else.
std::optional<std::uint32_t> printed_id(std::string_view output) {
    if (output.ends_with('\n')) {
        output.remove_suffix(1);
    }
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(output.data(), output.data() + output.size(), id);
    if (error != std::errc() || end != output.data() + output.size() || id == 0) {
        return std::nullopt;
    }
    return id;
}

// Runs notify-send with `options` before the title and body; whether it ended with status 0, and what it printed.
std::optional<std::string> run_notify_send(const std::vector<std::string>& options, std::string_view title,
                                           std::string_view body) {
    std::vector<std::string> command = {"notify-send", "--app-name=" + std::string(title), "--icon=zanfer-uploader"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"--", std::string(title), escaped_markup(body)});
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    Descriptor read_end(ends[0]);
    Descriptor write_end(ends[1]);
    const auto child = spawn_process(command, {.input = ChildStream::null_device(),
                                               .output = ChildStream::from(write_end.get()),
                                               .error = ChildStream::null_device(),
                                               .new_session = false});
    write_end.close();
    if (!child) {
        return std::nullopt;
    }
    // An id is a few digits: the rest of anything longer is not read, and the child's end is still waited for.
    std::string output;
    std::array<char, 64> buffer{};
    for (;;) {
        const ssize_t got = ::read(read_end.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (output.size() < buffer.size()) {
            output.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    if (!wait_for_success(*child)) {
        return std::nullopt;
    }
    return output;
}

}  // namespace

std::optional<std::uint32_t> notify_desktop(std::string_view title, std::string_view body,
                                            std::optional<std::uint32_t> replaces) {
    std::vector<std::string> options = {"--print-id"};
    if (replaces) {
        options.push_back("--replace-id=" + std::to_string(*replaces));
    }
    if (const auto output = run_notify_send(options, title, body)) {
        return printed_id(*output);
    }
    // A notify-send before libnotify 0.7.10 knows neither option and shows nothing: it is asked again without them.
    run_notify_send({}, title, body);
    return std::nullopt;
}

}  // namespace zanfer::platform
