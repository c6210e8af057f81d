// httplib's server on TLS connections of its own making, recording each request as it arrives.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>

#include "test_service/body_recorder.h"
#include "test_service/certificates.h"
#include "test_service/recorded_request.h"
#include "test_service/request_log.h"
#include "test_service/tls_stream.h"

namespace zanfer::test_support {

// The request a connection is serving, as its handler sees it.
class Connection {
  public:
    Connection(TlsStream& stream, RequestLog& log, std::uint64_t id) : stream_(stream), log_(log), id_(id) {}

    void begin(RecordedRequest head);
    void add_body(std::string_view bytes);
    bool body_added() const { return body_added_; }
    void mark_body_incomplete() { body_incomplete_ = true; }
    // Appends the request to the log, once; called before the answer goes out so that a client
    // holding the answer always finds its request recorded.
    void commit();
    // Commits, then drops the connection without an answer.
    void kill();
    bool killed() const { return stream_.killed(); }
    // Once the answer has gone out, the connection is reset rather than read on.
    void reset_after_answer() { reset_after_answer_ = true; }
    bool resets_after_answer() const { return reset_after_answer_; }
    // Sends what the answer's writes have gathered so far; false when the connection failed.
    bool flush() { return stream_.flush(); }

  private:
    TlsStream& stream_;
    RequestLog& log_;
    std::uint64_t id_;
    RecordedRequest pending_;
    BodyRecorder body_;
    bool has_pending_ = false;
    bool body_added_ = false;
    bool body_incomplete_ = false;
    bool reset_after_answer_ = false;
};

class TlsServer : public httplib::Server {
  public:
    // Throws std::runtime_error when the certificate or key cannot be loaded. `plain_writes` turns the small-write
    // tuning off (Nagle's algorithm on, every write of httplib sent as it comes), to compare against.
    // `silent`: connections are accepted and held, and nothing is ever read or sent on them.
    TlsServer(const CertificateFiles& certificates, RequestLog& log, bool plain_writes = false, bool silent = false);
    ~TlsServer() override;

    // The connection whose request the calling handler thread is serving, or null.
    static Connection* current();

    // Makes every connection thread give up: no more waiting for data, stalled sockets shut.
    void shut_down_connections();

    // Connections accepted so far.
    std::uint64_t connections_accepted() const { return next_id_ - 1; }
    // Closes every connection, with a TLS close alert, as soon as it waits for its next request, as a server does
    // with idle kept-alive connections; returns once they are closed, or false when that takes longer than `timeout`.
    bool close_idle_connections(std::chrono::milliseconds timeout);

  private:
    struct Active {
        int fd;
        TlsStream* stream;  // null until the TLS handshake is done
    };

    bool process_and_close_socket(socket_t sock) override;
    void serve_requests(TlsStream& stream, Connection& connection);

    SSL_CTX* ctx_ = nullptr;
    RequestLog& log_;
    const bool plain_writes_;
    const bool silent_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> next_id_{1};
    std::mutex mutex_;
    std::condition_variable closed_;
    std::map<std::uint64_t, Active> active_;
};

}  // namespace zanfer::test_support
