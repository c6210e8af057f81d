// A fatal error shown to a user who may have no terminal: a program started by a double click writes its standard
// error nowhere.
#pragma once

#include <string_view>

namespace zanfer::platform {

// Writes "`program`: `text`" as a line on standard error and, on Windows, shows `text` in a message box titled
// `title` and waits until it is closed.
void show_error_message(std::string_view program, std::string_view title, std::string_view text);

}  // namespace zanfer::platform
