/*
 * Reads and limits a TCP socket's send queue through one Linux system call each.
 */
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "platform/net/send_queue.h"

namespace zanfer::platform {

std::optional<std::uint64_t> unacknowledged_bytes(std::int64_t socket) {
    int queued = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the ioctl interface's own
    if (::ioctl(static_cast<int>(socket), SIOCOUTQ, &queued) != 0 || queued < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(queued);
}

void limit_waiting_bytes(std::int64_t socket, std::size_t bytes) {
    // The option takes an int; a refusal is ignored and leaves the socket as it was.
    const int limit = static_cast<int>(bytes);
    ::setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &limit, sizeof(limit));
}

}  // namespace zanfer::platform
