/*
 * Drives a whole console run through the callbacks in RunServices, sending one file after another.
 * Each result is printed, then either replaces the last URL or joins the failure list, and a
 * failed file does not stop the rest. The summary, the clipboard copy and the key prompt follow
 * the loop.
 */
#include "console/console_run.h"

#include <optional>
#include <utility>

#include "api/local_file.h"
#include "console/console_text.h"

namespace zanfer::console {

RunOutcome run_with(const std::vector<std::filesystem::path>& uploads, const Settings& settings,
                    const RunServices& services) {
    const bool own_console = services.open_own_console();
    services.write({});

    services.write(banner(settings));

    const std::size_t total = uploads.size();
    std::size_t succeeded = 0;
    std::size_t failed = 0;
    std::vector<FailedUpload> failures;
    std::optional<std::string> last_url;
    const api::ProgressCallback progress = [&services](double fraction) { services.write(progress_line(fraction)); };

    // Counts from 1 because file_line shows the index as it is, "[1/3]" for uploads[0].
    for (std::size_t index = 1; index <= total; ++index) {
        const auto& path = uploads[index - 1];
        std::string name = api::local_file_name(path);
        services.write(file_line(index, total, name, api::local_file_size(path)));
        auto result = services.upload(path, progress);
        // progress_line ends without a line break, so without this one the result would land on
        // the bar's line.
        services.write("\n");
        if (result.ok()) {
            services.write(result_line(true, result.value()));
            last_url = std::move(result).value();
            ++succeeded;
        } else {
            services.write(result_line(false, result.error()));
            failures.push_back({.name = std::move(name), .message = result.error()});
            ++failed;
        }
        services.write("\n");
    }

    services.write(summary(succeeded, failed, total));
    // When no upload succeeded, last_url is empty and the short circuit leaves the clipboard
    // untouched.
    const bool copied = last_url && services.copy_to_clipboard(*last_url);
    if (copied) {
        services.write(CLIPBOARD_LINE);
    }
    services.write(closing_rule());

    if (own_console) {
        services.prompt_for_key(KEY_PROMPT);
    }
    return {.succeeded = succeeded,
            .failed = failed,
            .failures = std::move(failures),
            .last_url = std::move(last_url),
            .copied = copied};
}

}  // namespace zanfer::console
