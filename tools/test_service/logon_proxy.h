// An HTTP proxy on loopback that opens CONNECT tunnels to loopback ports only once its client has logged on, by
// one of the schemes of proxy_records.h; it keeps every CONNECT it was sent, with its answer.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_service/proxy_records.h"

namespace zanfer::test_support {

class LogonProxy {
  public:
    // Listens on 127.0.0.1 at an ephemeral port. `basic_credentials` ("user:password") is what the Basic scheme
    // lets through. Throws std::runtime_error when the socket cannot be set up.
    LogonProxy(ProxyLogon scheme, std::string basic_credentials);
    // Closes every connection and tunnel and joins all threads.
    ~LogonProxy();
    LogonProxy(const LogonProxy&) = delete;
    LogonProxy& operator=(const LogonProxy&) = delete;

    int port() const { return port_; }
    std::vector<ProxyExchange> exchanges() const;

  private:
    struct Connection {
        int socket = -1;
        int tunnel = -1;  // the connection onward to the target, once a tunnel is open
        std::thread thread;
    };

    void accept_loop();
    void serve(Connection& connection, std::uint64_t number);
    int answer(const RecordedRequest& request, bool& challenged) const;
    void record(const RecordedRequest& request, int status);

    ProxyLogon scheme_;
    std::string basic_credentials_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::list<Connection> connections_;
    std::vector<ProxyExchange> exchanges_;
    bool stopping_ = false;
    std::thread acceptor_;
};

}  // namespace zanfer::test_support
