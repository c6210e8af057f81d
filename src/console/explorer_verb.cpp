#include "console/explorer_verb.h"

#include <system_error>
#include <utility>

#include "console/console_run.h"
#include "core/upload_list.h"
#include "platform/process/selection_hand_off.h"

namespace zanfer::console {

std::optional<std::vector<std::filesystem::path>> explorer_verb_files(
    const std::vector<std::filesystem::path>& arguments) {
    if (arguments.empty() || arguments.front() != std::filesystem::path(EXPLORER_VERB_OPTION) ||
        !filter_upload_list({arguments.front()}).empty()) {
        return std::nullopt;
    }
    return std::vector<std::filesystem::path>(arguments.begin() + 1, arguments.end());
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the face owns its settings, as the entry point hands them over
void run_explorer_verb(RuntimeHandle runtime, const std::vector<std::filesystem::path>& files, Settings settings) {
    // The gathering run works in a folder of its own: the others' files travel by their full paths.
    std::vector<std::filesystem::path> full_paths;
    full_paths.reserve(files.size());
    for (const auto& path : files) {
        std::error_code error;
        auto full = std::filesystem::absolute(path, error);
        if (error) {
            full_paths.push_back(path);
        } else {
            full_paths.push_back(std::move(full));
        }
    }
    const auto selection = platform::gather_selection(full_paths);
    if (selection.handed_over) {
        return;
    }
    auto uploads = filter_upload_list(selection.files);
    if (!uploads.empty()) {
        run(std::move(runtime), std::move(uploads), std::move(settings));
    }
}

}  // namespace zanfer::console
