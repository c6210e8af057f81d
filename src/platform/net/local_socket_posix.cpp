/*
 * Wraps a Unix-domain stream socket in an object that owns its descriptor, -1 meaning closed. One
 * side calls listen_at, waits with wait_readable and takes the peer with accept_waiting; the other
 * calls connect_to. Both then exchange single bytes with send_byte and read_byte. Paths pass
 * through socket_address, which refuses those that do not fit, and failures come back as closed
 * sockets, false or nothing.
 */
#include "platform/net/local_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zanfer::platform {
namespace {

std::optional<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminator needs a byte too: where sun_path has 108 bytes, as on Linux, a path of 107
    // passes and one of 108 does not.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(static_cast<char*>(address.sun_path), path.c_str(), path.size() + 1);
    return address;
}

}  // namespace

LocalSocket::LocalSocket(LocalSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

LocalSocket& LocalSocket::operator=(LocalSocket&& other) noexcept {
    if (this != &other) {
        close();
        // The source is left at -1, so its destructor cannot close the descriptor that now belongs
        // here.
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

LocalSocket::~LocalSocket() { close(); }

void LocalSocket::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

LocalSocket LocalSocket::listen_at(const std::string& path) {
    LocalSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const auto address = socket_address(path);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own cast
    const auto* generic = reinterpret_cast<const sockaddr*>(address ? &*address : nullptr);
    // Tested from left to right: bind is reached only with an open socket and a usable address, so
    // it never gets the null pointer.
    if (!socket.is_open() || !address || ::bind(socket.descriptor_, generic, sizeof *address) != 0 ||
        ::listen(socket.descriptor_, 4) != 0) {
        socket.close();
    }
    return socket;
}

LocalSocket LocalSocket::accept_waiting() const {
    // The listener does not block, so with nobody waiting this gives -1, a closed socket. The new
    // connection is not given SOCK_NONBLOCK, so on Linux read_byte on it waits for data.
    return LocalSocket(::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC));
}

bool LocalSocket::wait_readable(std::chrono::milliseconds timeout) const {
    pollfd readable{descriptor_, POLLIN, 0};
    int ready = -1;
    do {
        ready = ::poll(&readable, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // Also true when the peer has hung up; read_byte then returns nothing.
    return ready > 0;
}

bool LocalSocket::send_byte(char byte) const { return ::send(descriptor_, &byte, 1, MSG_NOSIGNAL) == 1; }

std::optional<char> LocalSocket::read_byte() const {
    char byte = 0;
    ssize_t got = -1;
    do {
        got = ::read(descriptor_, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) {
        return std::nullopt;
    }
    return byte;
}

bool fits_socket_address(const std::string& path) { return socket_address(path).has_value(); }

void remove_socket_name(const std::string& path) { ::unlink(path.c_str()); }

LocalConnection LocalSocket::connect_to(const std::string& path) {
    LocalConnection connection;
    const auto address = socket_address(path);
    LocalSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !socket.is_open()) {
        return connection;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own cast
    if (::connect(socket.descriptor_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        // errno is read before the return destroys socket, whose close could change it.
        connection.outcome =
            errno == ECONNREFUSED ? LocalConnection::Outcome::refused : LocalConnection::Outcome::failed;
        return connection;
    }
    connection.outcome = LocalConnection::Outcome::connected;
    connection.socket = std::move(socket);
    return connection;
}

}  // namespace zanfer::platform
