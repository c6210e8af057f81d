/*
 * Serialises writers through one function-local mutex, held until the platform's write has
 * returned.
 */
#include "console/console_output.h"

#include <mutex>

#include "platform/console/terminal.h"

namespace zanfer::console {

void write_stdout(std::string_view text) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    platform::write_stdout(text);
}

}  // namespace zanfer::console
