#include "console/clipboard_run.h"

#include <optional>
#include <string>

#include "console/console_output.h"
#include "console/console_run.h"
#include "console/console_text.h"
#include "console/console_window.h"
#include "platform/clipboard/contents.h"
#include "platform/console/terminal.h"
#include "platform/desktop/notification.h"
#include "platform/process/interrupt_removal.h"

namespace zanfer::console {
namespace {

// What the run says in place of an upload; nothing when there is something to upload.
std::optional<std::string> clipboard_refusal(const platform::Paste& paste) {
    if (paste.too_slow) {
        return std::string(CLIPBOARD_TOO_SLOW);
    }
    // Files named by text are not sent: a console run has no one to ask before they leave.
    if (!paste.files.empty() && paste.files_from == platform::FileSource::text) {
        return std::string(FILES_IN_CLIPBOARD_TEXT);
    }
    if (!paste.files.empty()) {
        return std::nullopt;
    }
    if (paste.unwritten_image) {
        return unwritten_image_line(*paste.unwritten_image, paste.image_too_large, platform::DEFAULT_PASTE_CAP,
                                    paste.image_error);
    }
    return std::string(NOTHING_ON_CLIPBOARD);
}

}  // namespace

bool asks_for_clipboard(const std::vector<std::filesystem::path>& arguments) {
    return arguments.size() == 1 && arguments.front() == std::filesystem::path(CLIPBOARD_OPTION);
}

int run_clipboard(const RuntimeHandle& runtime, const Settings& settings) {
    // Started from a desktop key there is no terminal: a terminal window runs the program again with the same
    // option, and that run reads the clipboard.
    const auto window = open_console({std::filesystem::path(CLIPBOARD_OPTION)});
    if (window == ConsoleWindow::handed_over || window == ConsoleWindow::taken_back) {
        return 0;
    }
    if (refuse_without_domain(settings, window)) {
        return 1;
    }
    // Ctrl+C, SIGTERM or a closing terminal while the image is read or uploaded takes its temporary file along.
    platform::remove_noted_files_on_interrupt();
    // The console learns no upload limit: an image is held to the cap the window uses without one, and the
    // service judges the rest, as it does for files named on the command line.
    const platform::Paste paste = platform::paste_from_clipboard(platform::DEFAULT_PASTE_CAP);
    if (const auto refused = clipboard_refusal(paste)) {
        const std::string& message = *refused;
        write_stdout(message + "\n");
        if (window == ConsoleWindow::own) {
            platform::prompt_for_key(KEY_PROMPT);
        } else if (window == ConsoleWindow::unseen) {
            platform::notify_desktop("Zanfer Uploader", message);
        }
        return 1;
    }
    // The image's file stays until the run is over.
    run_shown(runtime, paste.files, settings, window);
    return 0;
}

}  // namespace zanfer::console
