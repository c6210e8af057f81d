// The process's limit on open files.
#pragma once

#include <cstdint>
#include <optional>

namespace zanfer::platform {

// Raises the soft limit on open files to the hard limit, as servers do at start: desktops start programs with a
// soft limit far below what the system allows, and every upload holds a file and a connection open. Returns the
// soft limit in force afterwards, or nothing where the system keeps no such limit per process.
std::optional<std::uint64_t> raise_open_file_limit();

// The soft limit the program started with, which the programs it starts (the terminal, the clipboard and picker
// helpers, the browser) get back: they are ordinary programs, and some still pass descriptors to select(), which
// cannot take one past 1024. Nothing before raise_open_file_limit has run, and where there is no such limit.
std::optional<std::uint64_t> starting_open_file_limit();

}  // namespace zanfer::platform
