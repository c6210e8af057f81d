// One screenshot as `zanfer-uploader --capture=screen` takes it: the monitor under the pointer read off the X server
// and written as a PNG to its private temporary file, which goes again when the program ends. bench/capture times
// it against maim. Prints the PNG's size; with a path, copies the PNG there first. --region, --window or --all
// before it takes that instead, as --capture, --capture=window and --capture=all do.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/desktop/screen_capture.h"

int main(int argc, char** argv) {
    using zanfer::platform::CaptureMode;
    CaptureMode mode = CaptureMode::screen;
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]).starts_with("--")) {
        const std::string_view word = argv[1];
        mode = word == "--region"   ? CaptureMode::region
               : word == "--window" ? CaptureMode::window
                                    : CaptureMode::all_screens;
        first = 2;
    }
    const zanfer::platform::Capture capture = zanfer::platform::capture_screen(mode);
    if (!capture.ok()) {
        std::fprintf(stderr, "capture_shot: nothing captured: %s\n", capture.message.c_str());
        return 1;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(capture.file->path(), error);
    if (argc > first) {
        std::filesystem::copy_file(capture.file->path(), argv[first], std::filesystem::copy_options::overwrite_existing,
                                   error);
    }
    if (error) {
        std::fprintf(stderr, "capture_shot: %s\n", error.message().c_str());
        return 1;
    }
    std::printf("%ju\n", static_cast<std::uintmax_t>(size));
    return 0;
}
