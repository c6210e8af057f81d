// Looking at a connected socket without reading from it.
#pragma once

#include <cstdint>

namespace zanfer::platform {

// True when the socket has something to read, has been closed by the peer or has failed. A kept-alive HTTP
// connection between two exchanges has none of these, so any of them means it must not carry another request.
bool socket_has_input(std::int64_t socket);

}  // namespace zanfer::platform
