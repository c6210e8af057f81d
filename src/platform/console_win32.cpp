#include "platform/console.h"

namespace zanfer::platform {

bool stdout_is_terminal() { return false; }

bool open_own_console() { return false; }

void wait_for_key() {}

}  // namespace zanfer::platform
