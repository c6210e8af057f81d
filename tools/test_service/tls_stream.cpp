#include "test_service/tls_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace zanfer::test_support {
namespace {

// Short enough that shutdown is prompt, long enough not to spin.
constexpr int POLL_SLICE_MS = 50;
// Gathered writes past this size go out at once: an answer's head and a small body leave together, a large body
// does not sit in memory.
constexpr size_t GATHER_LIMIT = 64 * 1024;

void address_of(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t length = sizeof(addr);
    auto* generic = reinterpret_cast<sockaddr*>(&addr);
    if ((peer ? getpeername(fd, generic, &length) : getsockname(fd, generic, &length)) != 0 ||
        addr.ss_family != AF_INET) {
        return;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(in->sin_port);
}

}  // namespace

TlsStream::TlsStream(SSL* ssl, int fd, const std::atomic<bool>& stopping, bool gather_writes)
    : ssl_(ssl), fd_(fd), stopping_(stopping), gather_writes_(gather_writes) {}

bool TlsStream::wait_readable() const {
    for (;;) {
        if (killed_) return false;
        if (SSL_pending(ssl_) > 0) return true;
        if (stopping_ || (idle_ && close_requested_)) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, POLL_SLICE_MS);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool TlsStream::is_readable() const { return wait_readable(); }

bool TlsStream::is_writable() const { return !killed_; }

ssize_t TlsStream::read(char* ptr, size_t size) {
    // Whatever was written must be on its way before waiting for the peer, which may be waiting for it (an interim
    // "100 Continue", or an answer the peer reads before it sends more).
    if (!flush() || !wait_readable()) return -1;
    const int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (n <= 0) return SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    idle_ = false;
    if (capturing_) captured_.append(ptr, static_cast<size_t>(n));
    return n;
}

ssize_t TlsStream::write(const char* ptr, size_t size) {
    if (killed_) return -1;
    if (!gather_writes_) return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
    gathered_.append(ptr, size);
    if (gathered_.size() >= GATHER_LIMIT && !flush()) return -1;
    return static_cast<ssize_t>(size);
}

bool TlsStream::flush() {
    if (gathered_.empty()) return !killed_;
    const bool sent = send_all(gathered_.data(), gathered_.size());
    gathered_.clear();
    return sent;
}

bool TlsStream::send_all(const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (killed_) return false;
        const int n = SSL_write(ssl_, data + done, static_cast<int>(std::min<size_t>(size - done, INT_MAX)));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void TlsStream::get_remote_ip_and_port(std::string& ip, int& port) const { address_of(fd_, true, ip, port); }

void TlsStream::get_local_ip_and_port(std::string& ip, int& port) const { address_of(fd_, false, ip, port); }

socket_t TlsStream::socket() const { return fd_; }

void TlsStream::start_capture() {
    captured_.clear();
    capturing_ = true;
}

void TlsStream::stop_capture() { capturing_ = false; }

void TlsStream::kill() {
    killed_ = true;
    gathered_.clear();
    // A zero linger makes the close send a reset, so a client still sending sees the drop at once.
    linger abort{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
}

}  // namespace zanfer::test_support
