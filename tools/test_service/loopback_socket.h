// TCP sockets on 127.0.0.1 for the test service's own servers and proxies.
#pragma once

#include <netinet/in.h>

#include <string_view>

namespace zanfer::test_support {

// 127.0.0.1:`port` (0: any port).
sockaddr_in loopback_address(int port);

// A socket connected to 127.0.0.1:`port`, or -1.
int connect_loopback(int port);

// Sends all of `bytes`, without SIGPIPE; false once the peer is gone.
bool send_all(int socket, std::string_view bytes);

struct LoopbackListener {
    int socket = -1;
    int port = 0;
};

// A socket listening on 127.0.0.1 at a port the system chose. Throws std::runtime_error saying it cannot open
// `what` when it cannot.
LoopbackListener listen_on_loopback(const char* what);

}  // namespace zanfer::test_support
