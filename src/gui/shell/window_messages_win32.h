// What the Win32 shell reads from a window message: the mouse button it is about, and whether the window may look
// different after it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <optional>

namespace zanfer::gui {

// ImGui's number of the mouse button a message of the given kinds is about (left, right, middle, X1, X2).
std::optional<std::size_t> mouse_button(const MSG& message, UINT left, UINT right, UINT middle, UINT extra);

// Messages after which the window may look different.
bool changes_window(UINT message);

}  // namespace zanfer::gui
