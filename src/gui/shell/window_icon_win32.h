// The window icon (window_icon.h) as Windows shows it: icons of the sizes the title bar and the task switcher want.
#pragma once

#include <windows.h>

#include <vector>

#include "gui/shell/shell.h"

namespace zanfer::gui {

// Gives `window` the icon at each size the system wants; the icons made, which the caller destroys once the window
// is gone.
std::vector<HICON> set_window_icons(HWND window, const WindowIcon& icon);

}  // namespace zanfer::gui
