// One screenshot as `zanfer-uploader --capture=screen` takes it: the monitor under the pointer read off the X server
// and written as a PNG to its private temporary file, which goes again when the program ends. bench/capture times
// it against maim. Prints the PNG's size; with a path, copies the PNG there first.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/desktop/screen_capture.h"

int main(int argc, char** argv) {
    const zanfer::platform::Capture capture = zanfer::platform::capture_screen(zanfer::platform::CaptureMode::screen);
    if (!capture.ok()) {
        std::fprintf(stderr, "capture_shot: nothing captured: %s\n", capture.message.c_str());
        return 1;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(capture.file->path(), error);
    if (argc == 2) {
        std::filesystem::copy_file(capture.file->path(), argv[1], std::filesystem::copy_options::overwrite_existing,
                                   error);
    }
    if (error) {
        std::fprintf(stderr, "capture_shot: %s\n", error.message().c_str());
        return 1;
    }
    std::printf("%ju\n", static_cast<std::uintmax_t>(size));
    return 0;
}
