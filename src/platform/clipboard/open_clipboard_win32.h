// Opening the Windows clipboard, which other programs hold open for a moment routinely (clipboard history, a
// remote desktop's clipboard redirection, office suites).
#pragma once

#include <windows.h>

namespace zanfer::platform {

// Opens the clipboard for `window` (null: for no window), trying again for about half a second while another
// program holds it; false when it stayed held that long.
bool open_clipboard(HWND window);

}  // namespace zanfer::platform
