// The sockets the libcurl transport connects through, opened by the program itself so that it knows where each
// connection attempt went.
#pragma once

#include <cstdint>

struct sockaddr;

namespace zanfer::platform {

// A new socket as socket(2) makes it, closed in the programs this one starts; -1 when the system gives none.
std::int64_t open_socket(int family, int type, int protocol);

// The port of an IPv4 or IPv6 socket address; 0 for any other family.
int address_port(const sockaddr& address);

}  // namespace zanfer::platform
