// Where the program's process looks for the system libraries it loads at run time.
#pragma once

namespace zanfer::platform {

// Called first thing at start. On Windows, libraries loaded later by bare name (by the toolkit, the system's own
// components) come from the system folder only, never from the executable's folder or the working directory,
// where a planted file of the same name would run with the user's rights. Elsewhere the loader's search is
// already fixed by the system: nothing to do.
void restrict_library_search();

}  // namespace zanfer::platform
