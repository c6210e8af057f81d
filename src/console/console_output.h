// Standard output shared by the console task and the progress sink, which may run on another thread.
#pragma once

#include <string_view>

namespace zanfer::console {

// Writes `text` to standard output and flushes it, under one lock, so a line is never torn by another writer.
void write_stdout(std::string_view text);

}  // namespace zanfer::console
