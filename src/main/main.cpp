// Entry point: keeps the command-line arguments that name files, loads the
// settings and hands them to the face that runs.
#include <cstdio>
#include <utility>

#include "console/console_run.h"
#include "main/runtime.h"
#include "main/settings.h"
#include "main/upload_list.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
    auto uploads = zanfer::filter_upload_list(zanfer::platform::command_line_arguments(argc, argv));
    auto settings = zanfer::Settings::load();
    zanfer::Runtime runtime;

    if (!uploads.empty()) {
        zanfer::console::run(runtime.handle(), std::move(uploads), std::move(settings));
        runtime.shutdown();
        return 0;
    }
    std::fputs("zanfer-uploader: the window is not built yet\n", stderr);
    return 2;
}
