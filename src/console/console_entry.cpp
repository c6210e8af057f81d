// The console face wired to the real world: the service client on runtime threads, standard output, the
// system clipboard, the terminal (or a window of its own) and, for a run nobody watches, a desktop notification.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "console/console_output.h"
#include "console/console_run.h"
#include "console/console_text.h"
#include "console/console_window.h"
#include "core/domain.h"
#include "platform/clipboard/text_out.h"
#include "platform/console/terminal.h"
#include "platform/desktop/notification.h"

namespace zanfer::console {
namespace {

constexpr std::string_view NOTIFICATION_TITLE = "Zanfer Uploader";

}  // namespace

ConsoleWindow open_console(const std::vector<std::filesystem::path>& files, bool may_hand_off) {
    const auto window = open_console_window(files, may_hand_off);
    if (window == ConsoleWindow::unclaimed) {
        write_stdout(std::string(UNCLAIMED_HAND_OFF) + "\n");
    }
    return window;
}

bool refuse_without_domain(const Settings& settings, ConsoleWindow window) {
    if (!names_placeholder(settings.domain)) {
        return false;
    }
    write_stdout(std::string(NO_SERVICE_DOMAIN) + "\n");
    if (window == ConsoleWindow::own) {
        platform::prompt_for_key(KEY_PROMPT);
    } else if (window == ConsoleWindow::unseen) {
        platform::notify_desktop(NOTIFICATION_TITLE, NO_SERVICE_DOMAIN);
    }
    return true;
}

// The face owns its list and settings, as the entry point hands them over.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
int run(RuntimeHandle runtime, std::vector<std::filesystem::path> uploads, Settings settings) {
    // A terminal window that runs the program again starts elsewhere: it gets the files by their full paths.
    std::vector<std::filesystem::path> full_paths;
    full_paths.reserve(uploads.size());
    for (const auto& path : uploads) {
        std::error_code error;
        auto full = std::filesystem::absolute(path, error);
        if (error) {
            full_paths.push_back(path);
        } else {
            full_paths.push_back(std::move(full));
        }
    }
    const auto window = open_console(full_paths);
    if (window == ConsoleWindow::handed_over || window == ConsoleWindow::taken_back) {
        return 0;
    }
    if (refuse_without_domain(settings, window)) {
        return 1;
    }
    run_shown(runtime, uploads, settings, window);
    return 0;
}

void run_shown(const RuntimeHandle& runtime, const std::vector<std::filesystem::path>& uploads,
               const Settings& settings, ConsoleWindow window) {
    const api::ApiClient client = api::ApiClient::from_settings(settings);

    // A run nobody watches tells the desktop as it goes: a notification at its start, replaced as files end and at
    // last by the summary. Without an id from the desktop only the summary is shown.
    std::optional<std::uint32_t> notification;
    std::size_t ended = 0;
    if (window == ConsoleWindow::unseen) {
        notification = platform::notify_desktop(NOTIFICATION_TITLE, uploading_notification_text(0, uploads.size()));
    }

    RunServices services;
    // The upload, and with it every progress call, runs on a runtime thread while this one waits.
    services.upload = [&runtime, &client, &notification, &ended, total = uploads.size()](
                          const std::filesystem::path& path,
                          const api::ProgressCallback& on_progress) -> api::ApiResult<std::string> {
        auto result = [&]() -> api::ApiResult<std::string> {
            try {
                return runtime
                    .submit([&client, &path, &on_progress] { return client.upload_file(path, {}, {}, on_progress); })
                    .get();
            } catch (const std::exception& error) {
                return api::Failure{error.what()};
            }
        }();
        // After the last file the summary follows at once.
        if (++ended < total && notification) {
            notification =
                platform::notify_desktop(NOTIFICATION_TITLE, uploading_notification_text(ended, total), *notification)
                    .value_or(*notification);
        }
        return result;
    };
    services.write = write_stdout;
    services.copy_to_clipboard = [](const std::string& url) { return platform::copy_to_clipboard(url); };
    services.open_own_console = [window] { return window == ConsoleWindow::own; };
    services.prompt_for_key = platform::prompt_for_key;

    const RunOutcome outcome = run_with(uploads, settings, services);
    if (window == ConsoleWindow::unseen) {
        platform::notify_desktop(NOTIFICATION_TITLE,
                                 notification_text(outcome.succeeded, outcome.failed, uploads.size(), outcome.failures,
                                                   outcome.last_url, outcome.copied),
                                 notification);
    }
}

}  // namespace zanfer::console
