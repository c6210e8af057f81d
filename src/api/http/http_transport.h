// One HTTP exchange, independent of the library that carries it: a request
// goes in; a status, headers and body, or the kind of failure, come out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/failure_cause.h"

namespace zanfer::api {

using HttpHeader = std::pair<std::string, std::string>;

// A request body produced piece by piece while the request is sent.
struct BodyStream {
    std::uint64_t length = 0;
    // Fills at most `buffer.size()` bytes; returns the count, 0 at the end, or nothing when the source failed.
    std::function<std::optional<std::size_t>(std::span<char> buffer)> read;
    // Starts the body again from its first byte, for an exchange sent once more on a new connection; false when
    // the source cannot. Unset: the body is never sent twice.
    std::function<bool()> restart;
    // True once the sender has given the body up. `read` then fails; a transport waiting to send more (on a full
    // connection, or still setting it up) asks this meanwhile and gives up too, closing the connection. Unset:
    // the body is never given up.
    std::function<bool()> abandoned;
    // Told, while the body goes out, how many of its bytes have left the machine as far as the transport can tell,
    // each time that count grows, from the thread that reads the body: where the system tells what a connection
    // still holds (libcurl's sockets on Linux), the bytes the peer has acknowledged; elsewhere (WinHTTP) those
    // handed to the connection. The whole length once the answer came. Unset: nobody asks.
    std::function<void(std::uint64_t)> delivered;
};

// The most bytes of an answer's body that an exchange takes in unless its request allows more: many times what the
// service's answer to an upload or to an account request needs.
inline constexpr std::size_t ANSWER_BODY_LIMIT = std::size_t{1024} * 1024;

struct HttpRequest {
    std::string method;
    std::string url;
    std::vector<HttpHeader> headers;  // sent in this order, after the transport's own
    std::variant<std::monostate, std::string, BodyStream> body;
    // The most bytes of the answer's body taken in, whatever its status. At the first byte past it the transport
    // stops reading and closes the connection, so a service that sends without end costs neither memory nor time.
    std::size_t body_limit = ANSWER_BODY_LIMIT;
};

struct HttpResponse {
    long status = 0;
    std::vector<HttpHeader> headers;
    std::string body;
    // False when the connection failed after the head arrived; `body` then holds what came before.
    bool body_complete = true;
    // True when the body went on past the request's `body_limit`; `body` then holds its first `body_limit` bytes
    // and `body_complete` is false.
    bool body_over_limit = false;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

enum class TransportFailure {
    Builder,  // the request could not be built; nothing was sent
    Send,     // connecting, TLS, or sending failed before a response head arrived
};

// A failed exchange: its kind, and the cause where the transport's own error code tells one.
struct TransportError {
    TransportError(TransportFailure failure_kind,  // NOLINT(google-explicit-constructor): a bare kind has no cause
                   FailureCause failure_cause = FailureCause::None)
        : kind(failure_kind), cause(failure_cause) {}

    TransportFailure kind;
    FailureCause cause;
};

using TransportResult = std::variant<HttpResponse, TransportError>;

class HttpTransport {
  public:
    HttpTransport() = default;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;
    HttpTransport(HttpTransport&&) = delete;
    HttpTransport& operator=(HttpTransport&&) = delete;
    virtual ~HttpTransport() = default;

    // One exchange, no redirects followed. Blocks until the response has been read or the exchange failed.
    // Exchanges of one transport may share a kept-alive connection; those of different transports never do.
    virtual TransportResult send(const HttpRequest& request) = 0;
};

// The limit on setting a connection up: name lookup, TCP, a proxy's tunnel and TLS together. Once the connection
// is up nothing is timed, so a slow upload goes on as long as it moves.
inline constexpr std::chrono::milliseconds CONNECT_TIMEOUT = std::chrono::seconds(30);

// The platform's HTTP client, configured for this program: HTTP/1.1 only, the system's proxy, the set-up limit and
// no other. Another `connect_timeout` than CONNECT_TIMEOUT is for tests, which cannot wait half a minute.
std::unique_ptr<HttpTransport> make_default_transport(std::chrono::milliseconds connect_timeout = CONNECT_TIMEOUT);

}  // namespace zanfer::api
