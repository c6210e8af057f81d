// The HTTP transport on libcurl with OpenSSL.
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "api/api_client.h"
#include "api/http/header_value.h"
#include "api/http/http_transport.h"
#include "api/http/url.h"
#include "platform/net/connect_socket.h"
#include "platform/net/send_queue.h"
#include "platform/net/socket_probe.h"

namespace zanfer::api {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Quiet time on a connection before the first keep-alive probe, and between probes. With the system's count of
// unanswered probes (9 on Linux) a dead peer is given up after about three and a half minutes.
constexpr std::chrono::seconds KEEPALIVE_IDLE{60};
constexpr std::chrono::seconds KEEPALIVE_INTERVAL{15};

void ensure_global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Trust comes from OpenSSL's default verify paths, the platform's store, so SSL_CERT_FILE and SSL_CERT_DIR keep
// their usual meaning.
CURLcode use_default_verify_paths(CURL* /*handle*/, void* ssl_context, void* /*user*/) {
    SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(ssl_context));
    return CURLE_OK;
}

// What one exchange collects from libcurl's callbacks.
struct Exchange {
    const BodyStream* stream = nullptr;
    std::uint64_t pulled = 0;  // body bytes taken from the stream
    bool stream_failed = false;
    bool answered = false;  // any byte of a response head arrived
    std::size_t body_limit = ANSWER_BODY_LIMIT;
    HttpResponse response;
    bool head_complete = false;
    int attempted_port = 0;                  // where the last new connection was attempted, 0 before any
    curl_socket_t socket = CURL_SOCKET_BAD;  // the connection's: the kept one, or the last one opened
    std::uint64_t delivered = 0;             // body bytes last told to have left the machine
};

// Opens each new connection's socket as libcurl would, noting the port it is meant for. What waits in it to go out
// is held near one piece of the body, so that a piece handed over leaves soon after: the system would otherwise
// take in megabytes that a slow line needs seconds to send, and the body would seem sent long before it is.
curl_socket_t on_open_socket(void* user, curlsocktype /*purpose*/, curl_sockaddr* address) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.attempted_port = platform::address_port(address->addr);
    const auto socket =
        static_cast<curl_socket_t>(platform::open_socket(address->family, address->socktype, address->protocol));
    if (socket != CURL_SOCKET_BAD) {
        platform::limit_waiting_bytes(socket, UPLOAD_CHUNK_SIZE);
        exchange.socket = socket;
    }
    return socket;
}

// Tells the body's stream how much of it has left the machine, of the `written` bytes libcurl has handed to the
// connection: those the peer has acknowledged, where the system tells what the socket still holds (what it holds
// of the request's head and of TLS's framing counts against the body, so the count errs low); otherwise all.
void report_delivered(Exchange& exchange, std::uint64_t written) {
    if (exchange.stream == nullptr || !exchange.stream->delivered) {
        return;
    }
    std::uint64_t left = written;
    if (exchange.socket != CURL_SOCKET_BAD) {
        if (const auto held = platform::unacknowledged_bytes(exchange.socket)) {
            left -= std::min(left, *held);
        }
    }
    if (left > exchange.delivered) {
        exchange.delivered = left;
        exchange.stream->delivered(left);
    }
}

// What libcurl's code says of why an exchange failed. A connection that could not be made is the proxy's when it
// was attempted at another port than the service's: libcurl has one code for both. (A proxy at the service's own
// port is taken for the service.)
FailureCause cause_of(CURLcode code, const Exchange& exchange, long tunnel_status, int service_port) {
    if (exchange.stream_failed) {
        return FailureCause::UnreadableFile;
    }
    if (tunnel_status != 0 && (tunnel_status < 200 || tunnel_status > 299)) {
        return FailureCause::Proxy;  // the proxy answered the tunnel's CONNECT with a refusal
    }
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return FailureCause::NameNotResolved;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_PROXY:
            return FailureCause::Proxy;
        case CURLE_COULDNT_CONNECT:
            return exchange.attempted_port != 0 && exchange.attempted_port != service_port
                       ? FailureCause::Proxy
                       : FailureCause::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return FailureCause::ConnectTimeout;  // the set-up is the one thing timed
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return FailureCause::Certificate;
        default:
            return FailureCause::None;
    }
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    exchange.answered = true;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim 1xx answer before it is forgotten.
        exchange.response.headers.clear();
        exchange.head_complete = false;
        return length;
    }
    if (line.empty()) {
        exchange.head_complete = true;
        return length;
    }
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        exchange.response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return length;
}

// Past the body's limit the transfer ends at once: libcurl takes the short count as a failed write, ends the
// exchange with the head and the body so far, and closes the connection rather than reading the rest.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    std::string& body = exchange.response.body;
    const std::size_t length = size * count;
    if (length > exchange.body_limit - body.size()) {
        body.append(data, exchange.body_limit - body.size());
        exchange.response.body_over_limit = true;
        return 0;
    }
    body.append(data, length);
    return length;
}

size_t on_read(char* buffer, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    // libcurl asks for more once it has handed over all it took.
    report_delivered(exchange, exchange.pulled);
    const auto filled = exchange.stream->read(std::span<char>(buffer, size * count));
    if (!filled) {
        exchange.stream_failed = true;
        return CURL_READFUNC_ABORT;
    }
    exchange.pulled += *filled;
    return *filled;
}

// Called by libcurl all along the transfer, also while it waits on a connection that takes no more (at least once a
// second): what left the machine meanwhile is told, and a body given up ends the transfer there, and libcurl closes
// its connection. Once the body is handed over whole it is never given up.
int on_transfer_info(void* user, curl_off_t /*download_total*/, curl_off_t /*downloaded*/, curl_off_t /*upload_total*/,
                     curl_off_t uploaded) {
    auto& exchange = *static_cast<Exchange*>(user);
    report_delivered(exchange, static_cast<std::uint64_t>(std::max<curl_off_t>(uploaded, 0)));
    if (exchange.stream->abandoned && exchange.pulled < exchange.stream->length && exchange.stream->abandoned()) {
        exchange.stream_failed = true;
        return 1;
    }
    return 0;
}

// A body may go out again, on a new connection, only while the service cannot have received all of it: one that
// was handed over entirely may have been stored, and is never sent twice.
bool may_send_again(const BodyStream& stream, std::uint64_t pulled) { return pulled < stream.length && stream.restart; }

// libcurl rewinds the body when it repeats a request whose kept-alive connection died under it.
int on_seek(void* user, curl_off_t offset, int origin) {
    auto& exchange = *static_cast<Exchange*>(user);
    if (offset != 0 || origin != SEEK_SET || !may_send_again(*exchange.stream, exchange.pulled) ||
        !exchange.stream->restart()) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    exchange.pulled = 0;
    exchange.delivered = 0;
    return CURL_SEEKFUNC_OK;
}

// Failures of the connection itself, as opposed to the request, its body source or the TLS set-up.
bool is_connection_failure(CURLcode code) {
    return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_SEND_FAIL_REWIND;
}

// The outcome of one attempt, and whether it may be made once more on a new connection.
struct Attempt {
    TransportResult result;
    bool worth_retrying = false;
};

// Runs one exchange on `handle`, whose earlier options are forgotten; its kept-alive connection is reused unless
// `fresh_connection`.
Attempt perform(CURL* handle, const HttpRequest& request, curl_slist* headers, bool fresh_connection,
                std::chrono::milliseconds connect_timeout) {
    Exchange exchange;
    // The kept connection's socket, which the exchange goes out on unless a new one is opened.
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &exchange.socket) != CURLE_OK) {
        exchange.socket = CURL_SOCKET_BAD;
    }
    curl_easy_reset(handle);
    exchange.body_limit = request.body_limit;
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // libcurl's connect phase is the whole set-up: name lookup, TCP, a proxy's CONNECT tunnel and the TLS handshake.
    // Proxies come from https_proxy and no_proxy (and their kin), which libcurl reads itself.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A proxy is offered the user name and password of its own URL alone, by Basic, in its tunnel's CONNECT: no
    // scheme that takes the system's logon (NTLM, Negotiate) is enabled. A 407 that comes inside the tunnel is the
    // service's answer like any other; with more schemes enabled libcurl would take it up and lose its body.
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    // A peer that vanished without closing (a machine suspended, a connection dropped on the way) would hold an
    // upload waiting for its answer for ever; probes find it out. A live server answers them however slow it is.
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPIDLE, static_cast<long>(KEEPALIVE_IDLE.count()));
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPINTVL, static_cast<long>(KEEPALIVE_INTERVAL.count()));
    // One connection per transport: a new one replaces the kept one instead of joining it.
    curl_easy_setopt(handle, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, fresh_connection ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, use_default_verify_paths);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &exchange);

    if (const auto* text = std::get_if<std::string>(&request.body)) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text->size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, text->data());
    } else if (const auto* stream = std::get_if<BodyStream>(&request.body)) {
        exchange.stream = stream;
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(stream->length));
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, on_read);
        curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
        curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(UPLOAD_CHUNK_SIZE));
        curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, on_seek);
        curl_easy_setopt(handle, CURLOPT_SEEKDATA, &exchange);
        if (stream->abandoned || stream->delivered) {
            curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
            curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
            curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        }
    }
    if (request.method != "GET" && request.method != "POST") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = status;
    // An answer to the whole body: the service has all of it.
    if (exchange.stream != nullptr && exchange.head_complete && exchange.pulled == exchange.stream->length &&
        exchange.stream->delivered && exchange.delivered < exchange.pulled) {
        exchange.delivered = exchange.pulled;
        exchange.stream->delivered(exchange.pulled);
    }
    if (code == CURLE_OK) {
        return {std::move(exchange.response)};
    }
    if (code == CURLE_URL_MALFORMAT) {
        return {TransportFailure::Builder};
    }
    if (exchange.head_complete && status >= 200 && !exchange.stream_failed) {
        exchange.response.body_complete = false;
        return {std::move(exchange.response)};
    }
    // A kept-alive connection can die just as a request goes out on it, before any answer. libcurl repeats the
    // request on a new connection when it notices while reading; a failure while sending is left to the caller.
    long new_connections = 0;
    curl_easy_getinfo(handle, CURLINFO_NUM_CONNECTS, &new_connections);
    const bool worth_retrying = is_connection_failure(code) && new_connections == 0 && !exchange.answered &&
                                !exchange.stream_failed &&
                                (exchange.stream == nullptr || may_send_again(*exchange.stream, exchange.pulled));
    long tunnel_status = 0;
    curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &tunnel_status);
    const auto parts = parse_url(request.url);
    const int service_port = parts ? url_port(*parts) : 0;
    return {TransportError(TransportFailure::Send, cause_of(code, exchange, tunnel_status, service_port)),
            worth_retrying};
}

class CurlTransport final : public HttpTransport {
  public:
    explicit CurlTransport(std::chrono::milliseconds connect_timeout)
        : connect_timeout_(connect_timeout), kept_(curl_easy_init()) {}

    bool ready() const { return kept_ != nullptr; }

    TransportResult send(const HttpRequest& request) override {
        if (const auto parts = parse_url(request.url); !parts || parts->authority.empty()) {
            return TransportFailure::Builder;
        }
        HeaderList headers;
        for (const auto& [name, value] : request.headers) {
            if (!is_valid_header_value(value) || name.empty()) {
                return TransportFailure::Builder;
            }
            // "Name;" is libcurl's way of sending a header with an empty value; "Name:" would remove it.
            std::string line = name;
            line.append(value.empty() ? ";" : ": ").append(value);
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        }
        // libcurl would otherwise hold a large body back waiting for "100 Continue".
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
        if (!headers) {
            return TransportFailure::Builder;
        }

        const std::unique_lock lock(busy_, std::try_to_lock);
        if (!lock.owns_lock()) {
            // Used from two threads at once: this exchange gets a handle, and so a connection, of its own.
            const EasyHandle own(curl_easy_init());
            if (!own) {
                return TransportFailure::Builder;
            }
            return perform(own.get(), request, headers.get(), false, connect_timeout_).result;
        }
        Attempt attempt = perform(kept_.get(), request, headers.get(), kept_connection_is_spoilt(), connect_timeout_);
        if (!attempt.worth_retrying) {
            return std::move(attempt.result);
        }
        if (const auto* stream = std::get_if<BodyStream>(&request.body); stream != nullptr && !stream->restart()) {
            return std::move(attempt.result);
        }
        return std::move(perform(kept_.get(), request, headers.get(), true, connect_timeout_).result);
    }

  private:
    // A kept-alive connection that the service has closed meanwhile, or that holds anything unasked for, would
    // fail the next request; libcurl 7.88 still reuses one whose peer sent a TLS close alert before closing.
    bool kept_connection_is_spoilt() const {
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(kept_.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
            return false;
        }
        return platform::socket_has_input(socket);
    }

    std::chrono::milliseconds connect_timeout_;
    // Keeps its connection, DNS answers and TLS sessions from one exchange to the next.
    EasyHandle kept_;
    std::mutex busy_;
};

}  // namespace

std::unique_ptr<HttpTransport> make_default_transport(std::chrono::milliseconds connect_timeout) {
    ensure_global_init();
    auto transport = std::make_unique<CurlTransport>(connect_timeout);
    if (!transport->ready()) {
        return nullptr;
    }
    return transport;
}

}  // namespace zanfer::api
