#include "platform/library_search.h"

#include <windows.h>

namespace zanfer::platform {

void restrict_library_search() {
    // Windows 8 and later (and 7 with KB2533623) have it; where it is missing the call fails and the default
    // search stays, no worse than before.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace zanfer::platform
