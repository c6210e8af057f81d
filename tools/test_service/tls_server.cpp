#include "test_service/tls_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zanfer::test_support {
namespace {

thread_local Connection* current_connection = nullptr;

constexpr std::chrono::milliseconds RESET_GRACE{200};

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
    log_.count_body(bytes.size());
    if (has_pending_) body_.add(bytes);
}

void Connection::commit() {
    if (!has_pending_) return;
    has_pending_ = false;
    body_.finish_into(pending_);
    pending_.body_complete = !body_incomplete_;
    pending_.connection = id_;
    log_.append(std::move(pending_));
}

void Connection::kill() {
    commit();
    stream_.kill();
}

TlsServer::TlsServer(const CertificateFiles& certificates, RequestLog& log, bool plain_writes, bool silent)
    : log_(log), plain_writes_(plain_writes), silent_(silent) {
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
    for (const auto& [id, active] : active_) ::shutdown(active.fd, SHUT_RDWR);
    closed_.notify_all();
}

bool TlsServer::close_idle_connections(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::vector<std::uint64_t> closing;
    for (const auto& [id, active] : active_) {
        if (active.stream != nullptr) {
            active.stream->request_close();
            closing.push_back(id);
        }
    }
    return closed_.wait_for(lock, timeout, [&] {
        return std::ranges::none_of(closing, [&](std::uint64_t id) { return active_.contains(id); });
    });
}

bool TlsServer::process_and_close_socket(socket_t sock) {
    const std::uint64_t id = next_id_++;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(sock);
            return true;
        }
        active_.emplace(id, Active{sock, nullptr});
    }
    if (silent_) {
        std::unique_lock lock(mutex_);
        closed_.wait(lock, [&] { return stopping_.load(); });
        ::close(sock);
        active_.erase(id);
        return true;
    }
    // Answers go out at once instead of waiting for the acknowledgement of the previous segment, which a client
    // delays by up to 40 ms.
    const int nodelay = plain_writes_ ? 0 : 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof(nodelay));
    SSL* ssl = SSL_new(ctx_);
    bool killed = false;
    if (ssl != nullptr && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
        TlsStream stream(ssl, sock, stopping_, !plain_writes_);
        Connection connection(stream, log_, id);
        {
            std::lock_guard lock(mutex_);
            active_.at(id).stream = &stream;
        }
        current_connection = &connection;
        serve_requests(stream, connection);
        current_connection = nullptr;
        killed = stream.killed();
        std::lock_guard lock(mutex_);
        active_.at(id).stream = nullptr;
    }
    if (ssl != nullptr) {
        if (!killed) SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    {
        // Closed under the lock: the number may be reused at once, and shut_down_connections() must not reach it.
        std::lock_guard lock(mutex_);
        ::close(sock);
        active_.erase(id);
    }
    closed_.notify_all();
    return true;
}

void TlsServer::serve_requests(TlsStream& stream, Connection& connection) {
    for (;;) {
        stream.begin_idle();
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
        if (!stream.flush()) return;
        if (connection.resets_after_answer()) {
            // A moment for the answer to be read by a client that reads while it sends, which then stops sending;
            // one that only writes is meanwhile blocked on full buffers, and the reset fails its write.
            std::this_thread::sleep_for(RESET_GRACE);
            stream.kill();
            return;
        }
        if (!ok || connection_closed || stream.killed() || stopping_) return;
    }
}

}  // namespace zanfer::test_support
