#include "platform/process/open_file_limit.h"

namespace zanfer::platform {

// Files and sockets are handles, as many as memory allows; the C runtime's table of descriptors, through which the
// file reader's handles go, grows on demand to its fixed size. There is no soft limit to raise.
std::optional<std::uint64_t> raise_open_file_limit() { return std::nullopt; }

// Nor one that children inherit.
std::optional<std::uint64_t> starting_open_file_limit() { return std::nullopt; }

}  // namespace zanfer::platform
