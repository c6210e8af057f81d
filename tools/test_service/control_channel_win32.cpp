/*
 * Connects to the control port over Winsock and exchanges JSON messages, blocking until each reply
 * is complete. The constructor fills the Socket that owns the handle; call then sends one encoded
 * request and reads a fixed-size header, which gives the length of the payload to read after it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "test_service/control_channel.h"
#include "test_service/remote_codec.h"

namespace zanfer::test_support {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("test service control channel: " + what); }

// Since recv may deliver only part of what was asked for, it is repeated: with 10 bytes wanted and
// 4 read, the next round asks for 6 at offset 4. Zero (the peer closed) and a negative value (an
// error) both throw, so on return `out` holds exactly `size` bytes.
void receive_exactly(SOCKET socket, std::string& out, std::size_t size) {
    out.assign(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const int n = ::recv(socket, out.data() + done, static_cast<int>(size - done), 0);
        if (n <= 0) {
            fail("connection closed");
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

struct ControlChannel::Socket {
    SOCKET handle = INVALID_SOCKET;
    ~Socket() {
        if (handle != INVALID_SOCKET) {
            ::closesocket(handle);
        }
        ::WSACleanup();
    }
};

ControlChannel::ControlChannel(const std::string& address) : socket_(std::make_unique<Socket>()) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        fail("no Winsock");
    }
    // The last colon splits host from port: "localhost:8080" gives "localhost" and "8080".
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) {
        fail("bad address " + address);
    }
    const std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        fail("bad address " + address);
    }
    // Stored in the member at once, so that a throw further down still closes it: socket_ is
    // already built and is destroyed even when this constructor fails.
    socket_->handle = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    const bool connected = socket_->handle != INVALID_SOCKET &&
                           ::connect(socket_->handle, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    ::freeaddrinfo(found);
    if (!connected) {
        fail("nothing listens at " + address);
    }
}

ControlChannel::~ControlChannel() = default;

nlohmann::json ControlChannel::call(const nlohmann::json& request) {
    const std::string message = encode_message(request);
    std::size_t done = 0;
    while (done < message.size()) {
        const int n = ::send(socket_->handle, message.data() + done, static_cast<int>(message.size() - done), 0);
        if (n <= 0) {
            fail("connection closed");
        }
        done += static_cast<std::size_t>(n);
    }
    std::string header;
    std::string payload;
    receive_exactly(socket_->handle, header, MESSAGE_HEADER_SIZE);
    receive_exactly(socket_->handle, payload, payload_length(header));
    auto reply = decode_payload(payload);
    // The whole reply has been read by now, so after a reported error the channel can still carry
    // the next request.
    if (const auto error = reply.find("error"); error != reply.end()) {
        fail(error->get<std::string>());
    }
    return std::move(reply.at("result"));
}

}  // namespace zanfer::test_support
