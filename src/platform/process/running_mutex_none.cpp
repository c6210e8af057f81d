#include "platform/process/running_mutex.h"

namespace zanfer::platform {

// A package manager replaces a running program's file without trouble: nothing to announce.
void hold_running_mutex() {}

}  // namespace zanfer::platform
