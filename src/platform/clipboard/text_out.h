// Text out to the system clipboard from a run without a window of its own (the console face's URLs), handed to
// the system's own clipboard program, which keeps it there after the run ends. The window puts its links there
// itself (window_text_win32.h; SDL on Linux); what the clipboard holds comes in through contents.h.
#pragma once

#include <string_view>

namespace zanfer::platform {

// Runs the clipboard program with `text` on its standard input (no line end added) and waits for it.
// True only when a program ran and ended with status 0; every failure is silent.
bool copy_to_clipboard(std::string_view text);

}  // namespace zanfer::platform
