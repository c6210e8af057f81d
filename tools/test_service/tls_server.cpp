#include "test_service/tls_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace zanfer::testing {
namespace {

thread_local Connection* current_connection = nullptr;

}  // namespace

void Connection::begin(RecordedRequest head) {
    pending_ = std::move(head);
    body_.reset();
    has_pending_ = true;
    body_added_ = false;
    body_incomplete_ = false;
}

void Connection::add_body(std::string_view bytes) {
    body_added_ = true;
    if (has_pending_) body_.add(bytes);
}

void Connection::commit() {
    if (!has_pending_) return;
    has_pending_ = false;
    body_.finish_into(pending_);
    pending_.body_complete = !body_incomplete_;
    log_.append(std::move(pending_));
}

void Connection::kill() {
    commit();
    stream_.kill();
}

TlsServer::TlsServer(const CertificateFiles& certificates, RequestLog& log) : log_(log) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (ctx_ == nullptr) throw std::runtime_error("SSL_CTX_new failed");
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx_, certificates.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, certificates.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx_);
        throw std::runtime_error("cannot load the test server's certificate");
    }
}

TlsServer::~TlsServer() { SSL_CTX_free(ctx_); }

Connection* TlsServer::current() { return current_connection; }

void TlsServer::shut_down_connections() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : active_) ::shutdown(fd, SHUT_RDWR);
}

bool TlsServer::process_and_close_socket(socket_t sock) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(sock);
            return true;
        }
        active_.insert(sock);
    }
    SSL* ssl = SSL_new(ctx_);
    bool killed = false;
    if (ssl != nullptr && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
        TlsStream stream(ssl, sock, stopping_);
        Connection connection(stream, log_);
        current_connection = &connection;
        serve_requests(stream, connection);
        current_connection = nullptr;
        killed = stream.killed();
    }
    if (ssl != nullptr) {
        if (!killed) SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    {
        std::lock_guard lock(mutex_);
        active_.erase(sock);
    }
    ::close(sock);
    return true;
}

void TlsServer::serve_requests(TlsStream& stream, Connection& connection) {
    for (;;) {
        // httplib reads the head a byte at a time, so what is captured up to the set-up call is the
        // request line and header block exactly, in the client's order and spelling.
        stream.start_capture();
        bool connection_closed = false;
        const bool ok = process_request(stream, false, connection_closed, [&](httplib::Request&) {
            stream.stop_capture();
            RecordedRequest head;
            if (parse_request_head(stream.captured(), head)) connection.begin(std::move(head));
        });
        stream.stop_capture();
        connection.commit();
        if (!ok || connection_closed || stream.killed() || stopping_) return;
    }
}

}  // namespace zanfer::testing
