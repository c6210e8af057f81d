#include "core/earlier_runs.h"

#include <chrono>

#include "core/settings.h"
#include "platform/files/leftovers.h"
#include "platform/files/private_file.h"

namespace zanfer {

void remove_earlier_runs_leftovers() {
    // This run has made nothing yet: whatever is older than now is an earlier run's.
    const auto run_start = std::chrono::system_clock::now();
    platform::remove_stale_temporary_folders(run_start);
    const auto settings = settings_file_path();
    platform::remove_stale_save_files(settings, run_start);
    // Saves through a link write beside the file it leads to.
    if (const auto target = platform::private_file_target(settings); target != settings) {
        platform::remove_stale_save_files(target, run_start);
    }
}

}  // namespace zanfer
