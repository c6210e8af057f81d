#include "test_service/tls_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace zanfer::testing {
namespace {

// Short enough that shutdown is prompt, long enough not to spin.
constexpr int POLL_SLICE_MS = 50;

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

TlsStream::TlsStream(SSL* ssl, int fd, const std::atomic<bool>& stopping) : ssl_(ssl), fd_(fd), stopping_(stopping) {}

bool TlsStream::wait_readable() const {
    for (;;) {
        if (killed_) return false;
        if (SSL_pending(ssl_) > 0) return true;
        if (stopping_) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, POLL_SLICE_MS);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool TlsStream::is_readable() const { return wait_readable(); }

bool TlsStream::is_writable() const { return !killed_; }

ssize_t TlsStream::read(char* ptr, size_t size) {
    if (!wait_readable()) return -1;
    const int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (n <= 0) return SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    if (capturing_) captured_.append(ptr, static_cast<size_t>(n));
    return n;
}

ssize_t TlsStream::write(const char* ptr, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (killed_) return -1;
        const int n = SSL_write(ssl_, ptr + done, static_cast<int>(std::min<size_t>(size - done, INT_MAX)));
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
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
    // A zero linger makes the close send a reset, so a client still sending sees the drop at once.
    linger abort{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
}

}  // namespace zanfer::testing
