// What the Win32 shell reads from a window message: the mouse button it is about, and whether the window may look
// different after it.
#pragma once

#include "gui/shell/windows_header_win32.h"

#include <cstddef>
#include <optional>

namespace zanfer::gui {

// ImGui's number of the mouse button a message of the given kinds is about (left, right, middle, X1, X2).
std::optional<std::size_t> mouse_button(const MSG& message, UINT left, UINT right, UINT middle, UINT extra);

// Messages after which the window may look different.
bool changes_window(UINT message);

}  // namespace zanfer::gui
