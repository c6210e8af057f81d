/*
 * Does nothing, so callers can call it on any platform.
 */
#include "platform/process/library_search.h"

namespace zanfer::platform {

void restrict_library_search() {}

}  // namespace zanfer::platform
