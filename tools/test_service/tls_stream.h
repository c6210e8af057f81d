// httplib stream over an accepted TLS connection that can capture what it reads and be cut off.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <string>

namespace zanfer::testing {

class TlsStream final : public httplib::Stream {
  public:
    // `stopping` is polled while waiting for data so a service shutting down is never blocked.
    TlsStream(SSL* ssl, int fd, const std::atomic<bool>& stopping);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

    // Everything read between start and stop is kept, to see the request head byte for byte.
    void start_capture();
    void stop_capture();
    const std::string& captured() const { return captured_; }

    // From now on reads and writes fail; closing the socket then resets the connection.
    void kill();
    bool killed() const { return killed_; }

  private:
    bool wait_readable() const;

    SSL* ssl_;
    int fd_;
    const std::atomic<bool>& stopping_;
    std::atomic<bool> killed_{false};
    bool capturing_ = false;
    std::string captured_;
};

}  // namespace zanfer::testing
