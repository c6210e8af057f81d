#include "platform/net/connect_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace zanfer::platform {

std::int64_t open_socket(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }

// The address is the family's own structure, as the socket interface hands it over.
int address_port(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);  // NOLINT(*-reinterpret-cast)
    }
    if (address.sa_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);  // NOLINT(*-reinterpret-cast)
    }
    return 0;
}

}  // namespace zanfer::platform
