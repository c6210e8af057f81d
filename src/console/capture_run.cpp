#include "console/capture_run.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_output.h"
#include "console/console_run.h"
#include "console/console_text.h"
#include "console/console_window.h"
#include "core/domain.h"
#include "platform/clipboard/contents.h"
#include "platform/console/terminal.h"
#include "platform/desktop/notification.h"
#include "platform/process/interrupt_removal.h"

namespace zanfer::console {
namespace {

constexpr std::array<std::pair<std::string_view, platform::CaptureMode>, 4> CAPTURE_WORDS{{
    {"--capture", platform::CaptureMode::region},
    {"--capture=screen", platform::CaptureMode::screen},
    {"--capture=window", platform::CaptureMode::window},
    {"--capture=all", platform::CaptureMode::all_screens},
}};

// Says `line` where the run shows; nothing is uploaded.
void say_refusal(const std::string& line, ConsoleWindow window) {
    write_stdout(line + "\n");
    if (window == ConsoleWindow::own) {
        platform::prompt_for_key(KEY_PROMPT);
    } else if (window == ConsoleWindow::unseen) {
        platform::notify_desktop("Zanfer Uploader", line);
    }
}

}  // namespace

std::optional<CaptureRequest> capture_request(const std::vector<std::filesystem::path>& arguments) {
    if (arguments.size() != 1) {
        return std::nullopt;
    }
    const std::string word = arguments.front().string();
    for (const auto& [text, mode] : CAPTURE_WORDS) {
        if (word == text) {
            return CaptureRequest{mode, true};
        }
    }
    if (word.starts_with(std::string(CAPTURE_OPTION) + "=")) {
        return CaptureRequest{platform::CaptureMode::region, false};
    }
    return std::nullopt;
}

std::string capture_failure_line(const platform::Capture& capture, std::uint64_t cap) {
    switch (capture.failure) {
        case platform::CaptureFailure::cancelled:
            return std::string(CAPTURE_CANCELLED);
        case platform::CaptureFailure::refused:
            return std::string(CAPTURE_REFUSED);
        case platform::CaptureFailure::no_portal:
            return std::string(NO_SCREENSHOT_PORTAL);
        case platform::CaptureFailure::no_screen:
            return std::string(NO_SCREEN_TO_CAPTURE);
        case platform::CaptureFailure::too_large:
            return std::string(CAPTURE_TOO_LARGE) + visible_text(capture.name) + " is over " +
                   std::to_string(cap / (std::uint64_t{1024} * 1024)) + " MB";
        case platform::CaptureFailure::none:
        case platform::CaptureFailure::failed:
            break;
    }
    return std::string(CAPTURE_FAILED) + visible_text(capture.message);
}

int run_capture(const RuntimeHandle& runtime, const Settings& settings, const CaptureRequest& request) {
    if (!request.known) {
        write_stdout("Unknown capture: use --capture, --capture=screen, --capture=window or --capture=all\n");
        return 2;
    }
    // Nothing is taken for a service that is not set: the run says so first.
    if (names_placeholder(settings.domain)) {
        refuse_without_domain(settings, open_console({}, false));
        return 1;
    }
    // Ctrl+C, SIGTERM or a closing terminal while the picture is written or uploaded takes its temporary file along.
    platform::remove_noted_files_on_interrupt();
    // The console learns no upload limit: a portal's picture is held to the cap the window uses without one.
    platform::CaptureOptions options;
    options.max_bytes = platform::DEFAULT_PASTE_CAP;
    const platform::Capture capture = platform::capture_screen(request.mode, options);
    if (capture.failure == platform::CaptureFailure::cancelled) {
        // The user's own choice: said where output goes, and no window is opened for it.
        write_stdout(std::string(CAPTURE_CANCELLED) + "\n");
        return 1;
    }
    // The console opens only now: a window of its own would otherwise be in the picture.
    const auto window = open_console({}, false);
    if (!capture.ok()) {
        say_refusal(capture_failure_line(capture, options.max_bytes), window);
        return 1;
    }
    // The picture's file stays until the run is over.
    run_shown(runtime, {capture.file->path()}, settings, window);
    return 0;
}

}  // namespace zanfer::console
