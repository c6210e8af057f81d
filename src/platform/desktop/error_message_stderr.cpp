#include <cstdio>
#include <string>

#include "platform/desktop/error_message.h"

namespace zanfer::platform {

// A desktop program's standard error reaches the session's log; a dialog here could wait for ever in front of a
// user who is not there (a test's display, a remote session).
void show_error_message(std::string_view program, std::string_view /*title*/, std::string_view text) {
    const std::string line = std::string(program) + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace zanfer::platform
