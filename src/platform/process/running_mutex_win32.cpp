#include <windows.h>

#include "platform/process/running_mutex.h"

namespace zanfer::platform {

void hold_running_mutex() {
    // Not owned, only opened: the installer asks whether the name exists, and it does while any handle to it is
    // open. The handle is never closed; the process's end closes it.
    static const HANDLE held = CreateMutexA(nullptr, FALSE, RUNNING_MUTEX_NAME);
    static_cast<void>(held);
}

}  // namespace zanfer::platform
