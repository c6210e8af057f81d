// The terminal the console face writes to: whether there is one, opening one, and waiting for a key on it.
#pragma once

#include <string_view>

namespace zanfer::platform {

// True when standard output is a terminal; a pseudo-terminal counts, a pipe, a file or no handle at all does not.
bool stdout_is_terminal();

// Opens a console window of the program's own with UTF-8 output and true when it did. Where the system has no
// console to open (POSIX), the run writes to standard output as it is and this returns false.
bool open_own_console();

// Writes `text` (UTF-8) to standard output as it stands and at once. On a console window it shows as Unicode
// whatever the console's code page; a file or pipe gets the bytes unchanged, line ends included.
void write_stdout(std::string_view text);

// Waits for one key press without echoing it. Returns at once when there is no terminal to read from.
void wait_for_key();

// Shows `prompt` where the key is awaited, waits for one key and ends the line there. On Windows that is the
// console window the run opened, even where standard output went to a file (the file then gets no prompt);
// elsewhere standard output, which is the terminal the run shows in.
void prompt_for_key(std::string_view prompt);

}  // namespace zanfer::platform
