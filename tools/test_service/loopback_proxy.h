// An HTTP proxy (Debian's tinyproxy) on loopback, started for a test and stopped with it; its log tells which
// tunnels it was asked for.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace zanfer::test_support {

class LoopbackProxy {
  public:
    // Writes the proxy's configuration and log into `dir` (made if missing) and returns once the proxy listens on
    // 127.0.0.1. Throws std::runtime_error when tinyproxy is missing or does not come up.
    explicit LoopbackProxy(const std::filesystem::path& dir);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    int port() const { return port_; }
    // CONNECT requests for any host at `target_port` so far.
    std::size_t tunnels_to(int target_port) const;

  private:
    std::filesystem::path log_;
    int port_ = 0;
    pid_t child_ = -1;
};

}  // namespace zanfer::test_support
