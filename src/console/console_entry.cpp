// The console face wired to the real world: the service client on runtime threads, standard output, the
// system clipboard and the terminal.
#include <exception>

#include "console/console_output.h"
#include "console/console_run.h"
#include "platform/clipboard.h"
#include "platform/console.h"

namespace zanfer::console {

// The face owns its list and settings, as the entry point hands them over.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void run(RuntimeHandle runtime, std::vector<std::filesystem::path> uploads, Settings settings) {
    const ApiClient client = ApiClient::from_settings(settings);

    RunServices services;
    // The upload, and with it every progress call, runs on a runtime thread while this one waits.
    services.upload = [&runtime, &client](const std::filesystem::path& path,
                                          const ProgressCallback& on_progress) -> ApiResult<std::string> {
        try {
            return runtime
                .submit([&client, &path, &on_progress] { return client.upload_file(path, {}, {}, on_progress); })
                .get();
        } catch (const std::exception& error) {
            return Failure{error.what()};
        }
    };
    services.write = write_stdout;
    services.copy_to_clipboard = [](const std::string& url) { return platform::copy_to_clipboard(url); };
    services.open_own_console = [] { return !platform::stdout_is_terminal() && platform::open_own_console(); };
    services.wait_for_key = platform::wait_for_key;

    run_with(uploads, settings, services);
}

}  // namespace zanfer::console
