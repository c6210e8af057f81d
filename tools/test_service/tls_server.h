// httplib's server on TLS connections of its own making, recording each request as it arrives.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string_view>

#include "test_service/body_recorder.h"
#include "test_service/certificates.h"
#include "test_service/recorded_request.h"
#include "test_service/request_log.h"
#include "test_service/tls_stream.h"

namespace zanfer::testing {

// The request a connection is serving, as its handler sees it.
class Connection {
  public:
    Connection(TlsStream& stream, RequestLog& log) : stream_(stream), log_(log) {}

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

  private:
    TlsStream& stream_;
    RequestLog& log_;
    RecordedRequest pending_;
    BodyRecorder body_;
    bool has_pending_ = false;
    bool body_added_ = false;
    bool body_incomplete_ = false;
};

class TlsServer : public httplib::Server {
  public:
    // Throws std::runtime_error when the certificate or key cannot be loaded.
    TlsServer(const CertificateFiles& certificates, RequestLog& log);
    ~TlsServer() override;

    // The connection whose request the calling handler thread is serving, or null.
    static Connection* current();

    // Makes every connection thread give up: no more waiting for data, stalled sockets shut.
    void shut_down_connections();

  private:
    bool process_and_close_socket(socket_t sock) override;
    void serve_requests(TlsStream& stream, Connection& connection);

    SSL_CTX* ctx_ = nullptr;
    RequestLog& log_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::set<int> active_;
};

}  // namespace zanfer::testing
