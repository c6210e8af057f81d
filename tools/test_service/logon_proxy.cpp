#include "test_service/logon_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "test_service/loopback_socket.h"

namespace zanfer::test_support {
namespace {

constexpr std::size_t MAX_HEAD = 64 * 1024;
constexpr std::string_view NTLM_SIGNATURE{"NTLMSSP\0", 8};

std::string base64_encode(std::string_view bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding's bytes as zeros.
    std::size_t size = static_cast<std::size_t>(length);
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --size;
    bytes.resize(size);
    return bytes;
}

// The message type of an NTLM message (1 negotiate, 2 challenge, 3 authenticate); 0 for anything else.
std::uint32_t ntlm_type(std::string_view message) {
    if (message.size() < 12 || message.substr(0, 8) != NTLM_SIGNATURE) return 0;
    std::uint32_t type = 0;
    for (std::size_t i = 4; i-- > 0;) type = (type << 8) | static_cast<unsigned char>(message[8 + i]);
    return type;
}

void put16(std::string& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}
void put32(std::string& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string utf16le(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// A challenge message as a domain's server sends it, complete enough for a client's security package to answer
// with NTLMv2: a target name, target information (domain and computer), a fixed server challenge.
std::string ntlm_challenge() {
    const std::string target_name = utf16le("ZANFER");
    std::string target_info;
    for (const auto& [id, value] : {std::pair<std::uint16_t, std::string>{2, utf16le("ZANFER")},
                                    std::pair<std::uint16_t, std::string>{1, utf16le("PROXY")}}) {
        std::string pair(4, '\0');
        put16(pair, 0, id);
        put16(pair, 2, static_cast<std::uint16_t>(value.size()));
        target_info += pair + value;
    }
    target_info += std::string(4, '\0');  // MsvAvEOL

    constexpr std::size_t HEADER = 56;
    std::string message(HEADER, '\0');
    message.replace(0, 8, NTLM_SIGNATURE);
    put32(message, 8, 2);
    put16(message, 12, static_cast<std::uint16_t>(target_name.size()));
    put16(message, 14, static_cast<std::uint16_t>(target_name.size()));
    put32(message, 16, HEADER);
    // Unicode, request target, NTLM, always sign, domain target, extended session security, target info,
    // version, 128- and 56-bit.
    put32(message, 20,
          0x00000001U | 0x00000004U | 0x00000200U | 0x00008000U | 0x00010000U | 0x00080000U | 0x00800000U |
              0x02000000U | 0x20000000U | 0x80000000U);
    message.replace(24, 8, "\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    put16(message, 40, static_cast<std::uint16_t>(target_info.size()));
    put16(message, 42, static_cast<std::uint16_t>(target_info.size()));
    put32(message, 44, static_cast<std::uint32_t>(HEADER + target_name.size()));
    message.replace(48, 8, "\x06\x01\xB1\x1D\x00\x00\x00\x0F", 8);  // 6.1.7601, NTLM revision 15
    return message + target_name + target_info;
}

struct Answer {
    int status = 407;
    std::string challenge;  // the Proxy-Authenticate header's value with a 407
};

std::string answer_head(const Answer& answer) {
    if (answer.status == 200) return "HTTP/1.1 200 Connection established\r\n\r\n";
    if (answer.status != 407) return "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    return "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: " + answer.challenge +
           "\r\nContent-Length: 0\r\nProxy-Connection: keep-alive\r\nConnection: keep-alive\r\n\r\n";
}

// Reads up to the end of a request head into `buffer` (which may hold bytes already read); returns the head and
// leaves what came after it in `buffer`. Nothing when the connection ended first, or when what came is no HTTP
// (a client that took a refusal for a tunnel and began its TLS handshake).
std::optional<std::string> read_head(int socket, std::string& buffer) {
    std::array<char, 4096> chunk{};
    for (;;) {
        if (!buffer.empty() && (buffer.front() < 'A' || buffer.front() > 'Z')) return std::nullopt;
        if (const auto end = buffer.find("\r\n\r\n"); end != std::string::npos) {
            std::string head = buffer.substr(0, end + 4);
            buffer.erase(0, end + 4);
            return head;
        }
        if (buffer.size() > MAX_HEAD) return std::nullopt;
        const ssize_t n = ::recv(socket, chunk.data(), chunk.size(), 0);
        if (n <= 0) return std::nullopt;
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

// A loopback address's port from a CONNECT target; nothing for any other host.
std::optional<int> loopback_port(std::string_view target) {
    const auto colon = target.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view host = target.substr(0, colon);
    if (host != "localhost" && host != "127.0.0.1") return std::nullopt;
    try {
        const int port = std::stoi(std::string(target.substr(colon + 1)));
        return port > 0 && port < 65536 ? std::optional<int>(port) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Carries bytes both ways until either side closes.
void relay(int a, int b) {
    std::array<pollfd, 2> fds{pollfd{a, POLLIN, 0}, pollfd{b, POLLIN, 0}};
    std::array<char, 16384> chunk{};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::recv(fds[i].fd, chunk.data(), chunk.size(), 0);
            if (n <= 0 || !send_all(fds[1 - i].fd, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
                return;
            }
        }
    }
}

}  // namespace

LogonProxy::LogonProxy(ProxyLogon scheme, std::string basic_credentials)
    : scheme_(scheme), basic_credentials_(std::move(basic_credentials)) {
    const LoopbackListener listener = listen_on_loopback("the logon proxy's port");
    listener_ = listener.socket;
    port_ = listener.port;
    acceptor_ = std::thread([this] { accept_loop(); });
}

LogonProxy::~LogonProxy() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& connection : connections_) {
            ::shutdown(connection.socket, SHUT_RDWR);
            if (connection.tunnel >= 0) ::shutdown(connection.tunnel, SHUT_RDWR);
        }
    }
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    for (auto& connection : connections_) {
        connection.thread.join();
        ::close(connection.socket);
        if (connection.tunnel >= 0) ::close(connection.tunnel);
    }
}

std::vector<ProxyExchange> LogonProxy::exchanges() const {
    const std::lock_guard lock(mutex_);
    return exchanges_;
}

void LogonProxy::accept_loop() {
    for (std::uint64_t number = 1;; ++number) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const std::lock_guard lock(mutex_);
        if (socket < 0 || stopping_) {
            if (socket >= 0) ::close(socket);
            return;
        }
        auto& connection = connections_.emplace_back();
        connection.socket = socket;
        connection.thread = std::thread([this, &connection, number] { serve(connection, number); });
    }
}

void LogonProxy::serve(Connection& connection, std::uint64_t number) {
    // The client learns at once that the proxy is done with it; the socket itself is closed with the proxy, so
    // that its number is not taken by another while the destructor may still shut it down.
    struct Done {
        int socket;
        ~Done() { ::shutdown(socket, SHUT_RDWR); }
    } done{connection.socket};
    std::string buffer;
    bool challenged = false;  // this connection got a challenge, which only it can answer
    while (const auto head = read_head(connection.socket, buffer)) {
        RecordedRequest request;
        if (!parse_request_head(*head, request)) return;
        request.connection = number;
        Answer reply{.status = answer(request, challenged), .challenge = {}};
        if (reply.status == 407) {
            reply.challenge = scheme_ == ProxyLogon::basic ? "Basic realm=\"zanfer-test\""
                              : challenged                 ? "NTLM " + base64_encode(ntlm_challenge())
                                                           : "NTLM";
        }
        const auto port = loopback_port(request.target);
        if (reply.status == 200 && (request.method != "CONNECT" || !port)) reply.status = 502;
        record(request, reply.status);
        if (!send_all(connection.socket, answer_head(reply)) || reply.status == 502) return;
        if (reply.status != 200) continue;

        const int tunnel = connect_loopback(*port);
        {
            const std::lock_guard lock(mutex_);
            if (tunnel < 0 || stopping_) {
                if (tunnel >= 0) ::close(tunnel);
                return;
            }
            connection.tunnel = tunnel;
        }
        if (buffer.empty() || send_all(tunnel, buffer)) relay(connection.socket, tunnel);
        // The service sees the tunnel's end as the client's.
        ::shutdown(tunnel, SHUT_RDWR);
        return;
    }
}

// 200 to open the tunnel, 407 to ask (again); `challenged` follows the two-step scheme's state on the connection.
int LogonProxy::answer(const RecordedRequest& request, bool& challenged) const {
    const std::string authorization = request.header("Proxy-Authorization").value_or("");
    const std::string_view value = authorization;
    if (scheme_ == ProxyLogon::basic) {
        const auto credentials = value.starts_with("Basic ") ? base64_decode(value.substr(6)) : std::nullopt;
        return credentials && *credentials == basic_credentials_ ? 200 : 407;
    }
    const auto message = value.starts_with("NTLM ") ? base64_decode(value.substr(5)) : std::nullopt;
    const std::uint32_t type = message ? ntlm_type(*message) : 0;
    if (type == 3 && challenged) {
        challenged = false;
        return 200;
    }
    challenged = type == 1;
    return 407;
}

void LogonProxy::record(const RecordedRequest& request, int status) {
    const std::lock_guard lock(mutex_);
    exchanges_.push_back(ProxyExchange{request, status});
}

}  // namespace zanfer::test_support
