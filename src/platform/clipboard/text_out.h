// Handing text to the system clipboard through the system's own clipboard program.
#pragma once

#include <string_view>

namespace zanfer::platform {

// Runs the clipboard program with `text` on its standard input (no line end added) and waits for it.
// True only when a program ran and ended with status 0; every failure is silent.
bool copy_to_clipboard(std::string_view text);

}  // namespace zanfer::platform
