#include "console/console_output.h"

#include <cstdio>
#include <mutex>

namespace zanfer::console {

void write_stdout(std::string_view text) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (!text.empty()) {  // an empty view may carry a null pointer, which fwrite must not get
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
}

}  // namespace zanfer::console
