// The console face: uploads the files named on the command line one after the other, with a progress bar, each
// result, a summary and the last URL on the clipboard.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_client.h"
#include "api/api_result.h"
#include "console/console_text.h"
#include "console/console_window.h"
#include "core/runtime.h"
#include "core/settings.h"

namespace zanfer::console {

// Everything the run does to the world outside, so the run itself can be exercised without a network or terminal.
struct RunServices {
    // Uploads one file with an empty comment and password; blocks until the answer.
    std::function<api::ApiResult<std::string>(const std::filesystem::path&, const api::ProgressCallback&)> upload;
    // Writes and flushes one piece of output as a unit; called from the upload's thread too.
    std::function<void(std::string_view)> write;
    // True when the URL reached the clipboard.
    std::function<bool(const std::string&)> copy_to_clipboard;
    // Opens a console when there is no terminal; true when the run therefore owns the console.
    std::function<bool()> open_own_console;
    // Shows the prompt where the key is awaited, waits for a key and ends the line there.
    std::function<void(std::string_view)> prompt_for_key;
};

// How a run ended, for whoever reports it beyond its own output.
struct RunOutcome {
    std::size_t succeeded = 0;
    std::size_t failed = 0;
    std::vector<FailedUpload> failures;  // in the order they were sent
    std::optional<std::string> last_url;
    bool copied = false;  // the last URL reached the clipboard
};

// The whole run against the given services.
RunOutcome run_with(const std::vector<std::filesystem::path>& uploads, const Settings& settings,
                    const RunServices& services);

// The console face as the entry point calls it: the uploads run as jobs on `runtime`, this thread waits for each.
// The exit status: 0 once the files were uploaded (however it went) or handed to another run, 1 when no service
// domain is set, which the run says, sending nothing.
int run(RuntimeHandle runtime, std::vector<std::filesystem::path> uploads, Settings settings);

// open_console_window, first saying so when the run's mark of a terminal window named no run handing
// files over (ConsoleWindow::unclaimed): it then runs as any other.
ConsoleWindow open_console(const std::vector<std::filesystem::path>& files, bool may_hand_off = true);

// True, once the run has said NO_SERVICE_DOMAIN where `window` shows it (and, in a window of its own, waited for a
// key), when the settings' domain is the placeholder: nothing may be sent then, not even a name lookup.
bool refuse_without_domain(const Settings& settings, ConsoleWindow window);

// The same once `window` tells where the run shows (open_console_window, not handed over).
void run_shown(const RuntimeHandle& runtime, const std::vector<std::filesystem::path>& uploads,
               const Settings& settings, ConsoleWindow window);

}  // namespace zanfer::console
