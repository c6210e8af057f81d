/*
 * Polls once without waiting; hang-ups and errors count as input, as does a failed poll.
 */
#include <poll.h>

#include "platform/net/socket_probe.h"

namespace zanfer::platform {

bool socket_has_input(std::int64_t socket) {
    pollfd probe{static_cast<int>(socket), POLLIN, 0};
    return ::poll(&probe, 1, 0) != 0;
}

}  // namespace zanfer::platform
