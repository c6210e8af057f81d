// httplib stream over an accepted TLS connection that can capture what it reads, be cut off, and be closed while
// it waits for its next request. Writes are gathered and go out together, so an answer leaves in one TLS record.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <string>

namespace zanfer::test_support {

class TlsStream final : public httplib::Stream {
  public:
    // `stopping` is polled while waiting for data so a service shutting down is never blocked. With
    // `gather_writes` false every write goes out at once, as httplib makes them.
    TlsStream(SSL* ssl, int fd, const std::atomic<bool>& stopping, bool gather_writes = true);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

    // Sends what the writes so far have gathered; false when the connection failed.
    bool flush();

    // Everything read between start and stop is kept, to see the request head byte for byte.
    void start_capture();
    void stop_capture();
    const std::string& captured() const { return captured_; }

    // From now on reads and writes fail; closing the socket then resets the connection.
    void kill();
    bool killed() const { return killed_; }

    // Between requests the stream is idle; asked to close, it stops waiting once it is idle.
    void begin_idle() { idle_ = true; }
    void request_close() { close_requested_ = true; }

  private:
    bool wait_readable() const;
    bool send_all(const char* data, size_t size);

    SSL* ssl_;
    int fd_;
    const std::atomic<bool>& stopping_;
    std::atomic<bool> killed_{false};
    std::atomic<bool> idle_{false};
    std::atomic<bool> close_requested_{false};
    bool gather_writes_;
    std::string gathered_;
    bool capturing_ = false;
    std::string captured_;
};

}  // namespace zanfer::test_support
