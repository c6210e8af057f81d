// The open-file dialog on Linux desktops: GTK's chooser through zenity, else KDE's through kdialog, each run as a
// child process whose standard output lists the chosen paths.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/file_picker.h"
#include "platform/posix/process.h"

namespace zanfer::platform {
namespace {

struct Picker {
    std::vector<std::string> command;
    // What the picker prints between two paths; it ends its output with one line feed.
    std::string_view separator;
};

// zenity joins the paths with any text we like. GTK hands it canonical absolute paths, and those never hold "//",
// so that separator splits back exactly, whatever blanks, "|" or line feeds the names contain. kdialog only
// knows one path per line.
const std::array<Picker, 2>& pickers() {
    static const std::array<Picker, 2> list = {{
        {{"zenity", "--file-selection", "--multiple", "--separator=//"}, "//"},
        {{"kdialog", "--getopenfilename", "--multiple", "--separate-output"}, "\n"},
    }};
    return list;
}

// GLib converts what zenity prints to the locale's character set, which turns Japanese names into "?" under a
// non-UTF-8 locale; CHARSET overrides that conversion alone and leaves the dialog's language as it is.
std::vector<std::string> child_environment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "CHARSET=", 8) != 0) {
            variables.emplace_back(*variable);
        }
    }
    variables.emplace_back("CHARSET=UTF-8");
    return variables;
}

// Starts the picker with its standard output on `output` and the other two streams on /dev/null (GTK talks a
// lot on standard error). Nothing when the program is not installed.
std::optional<pid_t> spawn_picker(const std::vector<std::string>& command, int output) {
    const auto environment_texts = child_environment();
    std::vector<const char*> environment;
    environment.reserve(environment_texts.size() + 1);
    for (const auto& text : environment_texts) {
        environment.push_back(text.c_str());
    }
    environment.push_back(nullptr);
    return spawn_process(command,
                         {.input = ChildStream::null_device(),
                          .output = ChildStream::from(output),
                          .error = ChildStream::null_device(),
                          .new_session = false},
                         environment.data());
}

std::string read_all(int input) {
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

std::vector<std::filesystem::path> split_paths(std::string_view output, std::string_view separator) {
    if (output.ends_with('\n')) {
        output.remove_suffix(1);
    }
    std::vector<std::filesystem::path> paths;
    while (!output.empty()) {
        const auto end = output.find(separator);
        const auto piece = output.substr(0, end);
        if (!piece.empty()) {
            paths.emplace_back(std::string(piece));
        }
        if (end == std::string_view::npos) {
            break;
        }
        output.remove_prefix(end + separator.size());
    }
    return paths;
}

}  // namespace

std::vector<std::filesystem::path> pick_files(DialogOwner /*owner*/) {
    for (const auto& picker : pickers()) {
        std::array<int, 2> ends = {-1, -1};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
            return {};
        }
        Descriptor read_end(ends[0]);
        Descriptor write_end(ends[1]);
        const auto child = spawn_picker(picker.command, write_end.get());
        if (!child) {
            continue;  // not installed: try the next one
        }
        write_end.close();
        const std::string output = read_all(read_end.get());
        // A picker that ran has answered, whatever it said: a cancel must not open the next one.
        if (!wait_for_success(*child)) {
            return {};
        }
        return split_paths(output, picker.separator);
    }
    return {};
}

}  // namespace zanfer::platform
