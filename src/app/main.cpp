// Entry point: keeps the command-line arguments that name files, loads the
// settings and hands them to the face that runs (or answers --help and --version).
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/program_options.h"
#include "console/capture_run.h"
#include "console/clipboard_run.h"
#include "console/console_run.h"
#include "console/explorer_verb.h"
#include "core/earlier_runs.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "core/upload_list.h"
#include "gui/gui_run.h"
#include "platform/process/command_line.h"
#include "platform/process/library_search.h"
#include "platform/process/open_file_limit.h"
#include "platform/process/running_mutex.h"
#include "platform/process/window_claim.h"

namespace {

// The window face. The runtime lives in a thread that never ends, so closing the window never waits for a job:
// the process ends at once with the window's status and abandons whatever is still in flight. No destructor
// runs after the window has closed, so none can race the job threads that are still running.
[[noreturn]] void run_window(zanfer::Runtime runtime, zanfer::Settings settings,
                             const std::shared_ptr<zanfer::platform::RaiseRequests>& raise_requests) {
    const zanfer::RuntimeHandle handle = runtime.handle();
    try {
        std::thread([keep = std::move(runtime)] {
            std::promise<void> never;
            never.get_future().wait();
        }).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "zanfer-uploader: the runtime's keep-alive thread could not start: %s\n", error.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    const int status = zanfer::gui::run(handle, std::move(settings), raise_requests);
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    zanfer::platform::restrict_library_search();
    // For the installer, which must not replace the executable under a run of it.
    zanfer::platform::hold_running_mutex();
    const auto arguments = zanfer::platform::command_line_arguments(argc, argv);
    if (const auto option = zanfer::app::program_option(arguments)) {
        const std::string text =
            *option == zanfer::app::ProgramOption::version ? zanfer::app::version_text() : zanfer::app::help_text();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Both faces hold a file and a connection open for every upload in flight; whatever the limit then, a file
    // that cannot be opened fails alone, with the system's message.
    zanfer::platform::raise_open_file_limit();
    // A pasted image or a settings save's copy of the key that a killed run could not remove.
    zanfer::remove_earlier_runs_leftovers();
    auto uploads = zanfer::filter_upload_list(arguments);
    auto settings = zanfer::Settings::load();
    zanfer::Runtime runtime;

    // Explorer's menu entry, started once per selected file: the runs of one selection upload it together.
    if (const auto verb_files = zanfer::console::explorer_verb_files(arguments)) {
        zanfer::console::run_explorer_verb(runtime.handle(), *verb_files, std::move(settings));
        runtime.shutdown();
        return 0;
    }
    // "--capture" or "--capture=MODE" alone, naming no file: a screenshot through the console face.
    if (uploads.empty()) {
        if (const auto capture = zanfer::console::capture_request(arguments)) {
            const int status = zanfer::console::run_capture(runtime.handle(), settings, *capture);
            runtime.shutdown();
            return status;
        }
    }
    // "--clipboard" alone, naming no file: the clipboard's files or image through the console face.
    if (uploads.empty() && zanfer::console::asks_for_clipboard(arguments)) {
        const int status = zanfer::console::run_clipboard(runtime.handle(), settings);
        runtime.shutdown();
        return status;
    }
    if (!uploads.empty()) {
        const int status = zanfer::console::run(runtime.handle(), std::move(uploads), std::move(settings));
        runtime.shutdown();
        return status;
    }
    // One window per user and display: a second start without files brings the first one's window forward.
    auto window = zanfer::platform::claim_window();
    if (window.forwarded) {
        runtime.shutdown();
        return 0;
    }
    run_window(std::move(runtime), std::move(settings), window.requests);
}
