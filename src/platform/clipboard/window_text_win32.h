// Text out to the system clipboard from a window of the program, which owns it there (Windows; the console face
// hands its text to a clipboard program instead, text_out.h).
#pragma once

#include <string_view>

namespace zanfer::platform {

// Puts the UTF-8 `text` on the clipboard, owned by `window` (an HWND), its lines ending in CR LF. False when the
// clipboard stayed held by another program for about half a second, or took nothing.
bool put_text_on_clipboard(void* window, std::string_view text);

}  // namespace zanfer::platform
