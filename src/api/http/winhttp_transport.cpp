// The HTTP transport on WinHTTP: the system's TLS and its certificate store, one session per transport so that
// its requests reuse their connections.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_client.h"
#include "api/http/header_value.h"
#include "api/http/http_transport.h"
#include "api/http/url.h"
#include "platform/text/utf.h"
#include "platform/text/utf16.h"

// WinHTTP's option for TCP keep-alive, which winhttp.h of newer SDKs names; it takes mstcpip.h's tcp_keepalive.
#ifndef WINHTTP_OPTION_TCP_KEEPALIVE
#define WINHTTP_OPTION_TCP_KEEPALIVE 152
#endif

namespace zanfer::api {
namespace {

// After a minute without traffic the system probes the peer every 10 s; it gives up after its count of unanswered
// probes (10 on current systems), so a dead peer ends the request within about three minutes.
constexpr ULONG KEEP_ALIVE_IDLE_MS = 60'000;
constexpr ULONG KEEP_ALIVE_INTERVAL_MS = 10'000;

struct InternetDeleter {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetDeleter>;

// WinHTTP writes header text out as UTF-8, so UTF-8 values go out byte for byte. A value that is not UTF-8 (which
// nothing in this program makes) can only go out with each byte as its own character.
std::wstring widen(std::string_view text) {
    if (platform::is_valid_utf8(text)) {
        return platform::utf8_to_utf16(text);
    }
    std::wstring bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return bytes;
}

// The URL's parts as WinHTTP's request functions take them.
struct Target {
    std::wstring authority;  // host and port as the Host header names them
    std::wstring host;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
    std::wstring object;  // path and query, as written
};

std::optional<Target> split_target(const std::string& url) {
    const auto parts = parse_url(url);
    if (!parts || parts->scheme != "https" || parts->authority.empty()) {
        return std::nullopt;
    }
    Target target;
    target.authority = widen(parts->authority);
    std::string_view authority = parts->authority;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        target.port = static_cast<INTERNET_PORT>(std::stoi(std::string(authority.substr(colon + 1))));
        authority = authority.substr(0, colon);
    }
    if (authority.starts_with('[')) {
        authority = authority.substr(1, authority.size() - 2);
    }
    target.host = widen(authority);
    // Whatever follows "scheme://authority": the path and query; a fragment is never sent.
    std::string_view rest = url;
    rest.remove_prefix(rest.find("//") + 2);
    const auto path_start = rest.find_first_of("/?#");
    rest = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
    rest = rest.substr(0, rest.find('#'));
    target.object = rest.empty() || rest.front() != '/' ? L"/" + widen(rest) : widen(rest);
    return target;
}

bool set_option(HINTERNET handle, DWORD option, DWORD value) {
    return WinHttpSetOption(handle, option, &value, sizeof(value)) != FALSE;
}

std::vector<HttpHeader> parse_raw_headers(std::wstring_view raw) {
    std::vector<HttpHeader> headers;
    bool status_line = true;
    while (!raw.empty()) {
        const auto end = raw.find(L"\r\n");
        const std::wstring_view line = raw.substr(0, end);
        raw.remove_prefix(end == std::wstring_view::npos ? raw.size() : end + 2);
        if (status_line) {
            status_line = false;
            continue;
        }
        const auto colon = line.find(L':');
        if (line.empty() || colon == std::wstring_view::npos) {
            continue;
        }
        std::wstring_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == L' ' || value.front() == L'\t')) {
            value.remove_prefix(1);
        }
        headers.emplace_back(platform::utf16_to_utf8(line.substr(0, colon)), platform::utf16_to_utf8(value));
    }
    return headers;
}

std::optional<std::wstring> query_raw_headers(HINTERNET request) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return std::nullopt;
    }
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    raw.resize(size / sizeof(wchar_t));
    return raw;
}

enum class StreamOutcome {
    sent,
    source_failed,      // the body could not be read, or ended before its declared length
    connection_failed,  // the connection took no more: the service may have answered already
};

// Streams the body in pieces of at most UPLOAD_CHUNK_SIZE.
StreamOutcome write_stream(HINTERNET request, const BodyStream& stream) {
    std::vector<char> buffer(UPLOAD_CHUNK_SIZE);
    std::uint64_t written = 0;
    while (written < stream.length) {
        const auto filled = stream.read(std::span<char>(buffer));
        // A source that ends before the declared length cannot be finished: the request is abandoned.
        if (!filled || *filled == 0 || *filled > stream.length - written) {
            return StreamOutcome::source_failed;
        }
        // WinHTTP tells nothing of what a connection still holds (no WINHTTP_OPTION_ counts a request's unsent
        // bytes): a piece counts as gone once it is handed over.
        if (stream.delivered) {
            stream.delivered(written + *filled);
        }
        DWORD sent = 0;
        if (!WinHttpWriteData(request, buffer.data(), static_cast<DWORD>(*filled), &sent) || sent != *filled) {
            return StreamOutcome::connection_failed;
        }
        written += *filled;
    }
    return StreamOutcome::sent;
}

// The limits of one request's steps. Setting up (name lookup, TCP, a proxy's tunnel, TLS and the request's head)
// is bounded; WinHTTP times the TLS handshake with the send and receive limits, so they stay bounded until the
// head is out and are lifted for the body and the answer, which may take as long as they take.
bool limit_set_up(HINTERNET request, int limit_ms) {
    return WinHttpSetTimeouts(request, limit_ms, limit_ms, limit_ms, limit_ms) != FALSE;
}
bool lift_limits_after_set_up(HINTERNET request, int limit_ms) {
    return WinHttpSetTimeouts(request, limit_ms, limit_ms, 0, 0) != FALSE;
}

// A proxy that asks who is connecting (407) gets the user's Windows logon, through Negotiate or NTLM, the only
// schemes that take it without a password typed here. Both are carried by WinHTTP itself over several messages on
// one connection (negotiate, challenge, answer); a proxy still asking after PROXY_LOGON_ROUNDS of them has
// refused the logon. Basic and Digest want a user name and password typed for the proxy, which this program never
// asks for (and the API key is no such thing): their 407 ends the request.
constexpr int PROXY_LOGON_ROUNDS = 3;

// The logon is handed out only while WinHTTP sets up the request, which is when it makes the proxy's tunnel: the
// service speaks only inside the tunnel, after that, and is read under the strictest policy, so nothing but the
// proxy is ever offered the logon, whatever zone the service is in. No credentials are ever set for the service.
bool allow_logon(HINTERNET request, bool allowed) {
    return set_option(request, WINHTTP_OPTION_AUTOLOGON_POLICY,
                      allowed ? WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW : WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);
}

// Whether the request's TLS session with the service is up: WinHTTP knows the service's certificate from its
// handshake on.
bool service_session_is_up(HINTERNET request) {
    WINHTTP_CERTIFICATE_INFO certificate{};
    DWORD size = sizeof(certificate);
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SECURITY_CERTIFICATE_STRUCT, &certificate, &size)) {
        return false;
    }
    for (const LPWSTR text : {certificate.lpszSubjectInfo, certificate.lpszIssuerInfo, certificate.lpszProtocolName,
                              certificate.lpszSignatureAlgName, certificate.lpszEncryptionAlgName}) {
        LocalFree(text);
    }
    return true;
}

// Sets the logon for the proxy's scheme; false when the 407 is not the proxy's or it offers neither scheme. A 407
// is the proxy's only on the way through one (`through_proxy`) and before the TLS session with the service: the
// proxy answers the tunnel's CONNECT, and once the session is up only the service speaks. WinHTTP names the proxy
// as the target of any 407, whoever sent it; a service's own is its refusal like any other status, and a service
// offered the logon could crack the NTLM answer offline.
bool offer_logon_to_proxy(HINTERNET request, bool through_proxy) {
    if (!through_proxy || service_session_is_up(request)) {
        return false;
    }
    DWORD supported = 0;
    DWORD first = 0;
    DWORD target = 0;
    if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target) || target != WINHTTP_AUTH_TARGET_PROXY) {
        return false;
    }
    for (const DWORD scheme : {DWORD{WINHTTP_AUTH_SCHEME_NEGOTIATE}, DWORD{WINHTTP_AUTH_SCHEME_NTLM}}) {
        if ((supported & scheme) != 0) {
            return WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr, nullptr, nullptr) !=
                   FALSE;
        }
    }
    return false;
}

DWORD status_of(HINTERNET request) {
    DWORD status = 0;
    DWORD status_size = sizeof(status);
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
        return 0;
    }
    return status;
}

// Tells which name WinHTTP looks up for a request, through the request's status callback: the proxy's name when
// the request goes through a proxy, the service's otherwise. WinHTTP gives the same codes for a proxy and for the
// service that cannot be found or reached; the name tells them apart.
void CALLBACK note_looked_up_name(HINTERNET /*handle*/, DWORD_PTR context, DWORD status, LPVOID information,
                                  DWORD /*length*/) {
    if (status == WINHTTP_CALLBACK_STATUS_RESOLVING_NAME && context != 0 && information != nullptr) {
        auto& name = *reinterpret_cast<std::wstring*>(context);  // NOLINT(*-reinterpret-cast)
        name = static_cast<const wchar_t*>(information);
    }
}

void watch_looked_up_name(HINTERNET request, std::wstring& name) {
    auto context = reinterpret_cast<DWORD_PTR>(&name);  // NOLINT(*-reinterpret-cast)
    if (WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context))) {
        WinHttpSetStatusCallback(request, note_looked_up_name, WINHTTP_CALLBACK_FLAG_RESOLVE_NAME, 0);
    }
}

// What WinHTTP's error code says of why an exchange failed; `through_proxy` when the name it looked up last was
// not the service's.
FailureCause cause_of(DWORD error, bool through_proxy) {
    switch (error) {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return through_proxy ? FailureCause::Proxy : FailureCause::NameNotResolved;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return through_proxy ? FailureCause::Proxy : FailureCause::CannotConnect;
        // Wine's WinHTTP fails every certificate check with this code, and goes on to TLS over a tunnel the proxy
        // refused and fails with it there; Windows gives it for a TLS set-up that fails otherwise.
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return through_proxy ? FailureCause::Proxy : FailureCause::Certificate;
        case ERROR_WINHTTP_TIMEOUT:
            return FailureCause::ConnectTimeout;  // only the set-up is timed
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
            return FailureCause::Certificate;
        case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR:
        case ERROR_WINHTTP_AUTODETECTION_FAILED:
        case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT:
        case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT:
            return FailureCause::Proxy;
        default:
            return FailureCause::None;
    }
}

bool same_host(std::wstring_view a, std::wstring_view b) {
    return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
    });
}

// Reads the whole body, or its first `limit` bytes when it goes on past them: the request's handle is then closed
// with the rest unread, which closes its connection rather than reading on.
void read_body(HINTERNET request, std::size_t limit, HttpResponse& response) {
    std::vector<char> buffer(UPLOAD_CHUNK_SIZE);
    for (;;) {
        DWORD count = 0;
        if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &count)) {
            response.body_complete = false;
            return;
        }
        if (count == 0) {
            return;
        }
        if (count > limit - response.body.size()) {
            response.body.append(buffer.data(), limit - response.body.size());
            response.body_over_limit = true;
            response.body_complete = false;
            return;
        }
        response.body.append(buffer.data(), count);
    }
}

class WinHttpTransport final : public HttpTransport {
  public:
    WinHttpTransport(InternetHandle session, int connect_timeout_ms)
        : session_(std::move(session)), connect_timeout_ms_(connect_timeout_ms) {}

    TransportResult send(const HttpRequest& request) override {
        const auto target = split_target(request.url);
        if (!target) {
            return TransportFailure::Builder;
        }
        // Host and Accept first, as other clients send them; WinHTTP keeps headers in the order they were added.
        std::wstring header_block = L"Host: " + target->authority + L"\r\nAccept: */*\r\n";
        for (const auto& [name, value] : request.headers) {
            if (name.empty() || !is_valid_header_value(value) || !is_valid_header_value(name) ||
                name.find(':') != std::string::npos) {
                return TransportFailure::Builder;
            }
            header_block.append(widen(name)).append(L": ").append(widen(value)).append(L"\r\n");
        }

        const InternetHandle connection(WinHttpConnect(session_.get(), target->host.c_str(), target->port, 0));
        if (!connection) {
            return TransportFailure::Builder;
        }
        const std::wstring method = widen(request.method);
        const InternetHandle handle(WinHttpOpenRequest(connection.get(), method.c_str(), target->object.c_str(),
                                                       L"HTTP/1.1", WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                       WINHTTP_FLAG_SECURE | WINHTTP_FLAG_ESCAPE_DISABLE));
        if (!handle) {
            return TransportFailure::Builder;
        }
        // Redirects are followed by the client itself, without the key; cookies are not this program's. WinHTTP's
        // own handling of logons stays on, since it alone can carry a connection-based logon's messages to a
        // proxy; it gives the logon to nobody until a proxy asks for it (allow_logon).
        if (!set_option(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE,
                        WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES) ||
            !allow_logon(handle.get(), false)) {
            return TransportFailure::Builder;
        }
        if (!WinHttpAddRequestHeaders(handle.get(), header_block.c_str(), static_cast<DWORD>(header_block.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD)) {
            return TransportFailure::Builder;
        }

        const auto* text = std::get_if<std::string>(&request.body);
        const auto* stream = std::get_if<BodyStream>(&request.body);
        const std::uint64_t length = text ? text->size() : stream ? stream->length : 0;
        if (length > 0xFFFFFFFFU) {
            // WinHttpSendRequest takes a 32-bit total; a larger body announces its length in the header instead.
            WinHttpAddRequestHeaders(handle.get(), (L"Content-Length: " + std::to_wstring(length)).c_str(),
                                     static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD_IF_NEW);
        }
        const DWORD total = length > 0xFFFFFFFFU ? WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH : static_cast<DWORD>(length);
        void* optional = text && !text->empty() ? const_cast<char*>(text->data()) : WINHTTP_NO_REQUEST_DATA;
        const DWORD optional_length = text ? static_cast<DWORD>(text->size()) : 0;

        std::wstring looked_up;
        watch_looked_up_name(handle.get(), looked_up);
        // A connection kept alive from an earlier request looks no name up: a tunnel already open is not the way
        // through a proxy any more, only the service speaks on it. (A proxy that goes by the service's own name is
        // taken for the service, and gets no logon.)
        const auto through_proxy = [&] { return !looked_up.empty() && !same_host(looked_up, target->host); };
        // Read right after the call that failed, before anything else sets the thread's last error.
        const auto failed = [&](DWORD error) {
            return TransportError(TransportFailure::Send, cause_of(error, through_proxy()));
        };

        int logon_rounds = 0;
        for (;;) {
            const bool logon = logon_rounds > 0;
            if (!limit_set_up(handle.get(), connect_timeout_ms_) || (logon && !allow_logon(handle.get(), true))) {
                return failed(GetLastError());
            }
            const bool sent = WinHttpSendRequest(handle.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, optional,
                                                 optional_length, total, 0) != FALSE;
            const DWORD send_error = sent ? ERROR_SUCCESS : GetLastError();
            if ((logon && !allow_logon(handle.get(), false)) || !sent ||
                !lift_limits_after_set_up(handle.get(), connect_timeout_ms_)) {
                return failed(sent ? GetLastError() : send_error);
            }
            // A service may refuse a body before it has all of it (too large, a wrong key) and close the connection
            // under it; its answer is then the outcome, not the failed write.
            if (stream && write_stream(handle.get(), *stream) == StreamOutcome::source_failed) {
                return TransportError(TransportFailure::Send, FailureCause::UnreadableFile);
            }
            if (!WinHttpReceiveResponse(handle.get(), nullptr)) {
                return failed(GetLastError());
            }
            if (status_of(handle.get()) != HTTP_STATUS_PROXY_AUTH_REQ || logon_rounds == PROXY_LOGON_ROUNDS ||
                !offer_logon_to_proxy(handle.get(), through_proxy()) || (stream && !stream->restart())) {
                break;
            }
            ++logon_rounds;
        }

        HttpResponse response;
        const DWORD status = status_of(handle.get());
        if (status == 0) {
            return TransportFailure::Send;
        }
        response.status = static_cast<long>(status);
        if (const auto raw = query_raw_headers(handle.get())) {
            response.headers = parse_raw_headers(*raw);
        }
        read_body(handle.get(), request.body_limit, response);
        return response;
    }

  private:
    InternetHandle session_;
    int connect_timeout_ms_;
};

// WinHTTP's own proxy setting (netsh winhttp), when it names a proxy, is the machine's explicit choice and keeps
// its place. Otherwise the proxy of Windows Settings or its proxy script, where WinHTTP resolves them itself
// (Windows 8.1 and later); where it refuses to, its own setting as before. No user agent: the requests carry no
// User-Agent header at all.
InternetHandle open_session() {
    WINHTTP_PROXY_INFO own{};
    const bool own_named =
        WinHttpGetDefaultProxyConfiguration(&own) && own.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    GlobalFree(own.lpszProxy);
    GlobalFree(own.lpszProxyBypass);
    if (!own_named) {
        if (HINTERNET automatic = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                              WINHTTP_NO_PROXY_BYPASS, 0)) {
            return InternetHandle(automatic);
        }
    }
    return InternetHandle(
        WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
}

// With nothing timed once a connection is up, a peer that vanished (its machine suspended or cut off, a
// connection half-open behind a gateway) would hold a request for ever. TCP keep-alive probes a connection only
// while nothing moves on it, and a live peer answers them however slowly it works, so a slow service is never cut
// off. The system offers it to WinHTTP from Windows 10 2004 (build 19041) on; older ones refuse the option and
// keep their connections as before.
void keep_alive_probes(HINTERNET session) {
    // mstcpip.h's tcp_keepalive, whose header would bring the sockets' own in before windows.h.
    struct {
        ULONG onoff;
        ULONG keepalivetime;
        ULONG keepaliveinterval;
    } probes{1, KEEP_ALIVE_IDLE_MS, KEEP_ALIVE_INTERVAL_MS};
    WinHttpSetOption(session, WINHTTP_OPTION_TCP_KEEPALIVE, &probes, sizeof(probes));
}

}  // namespace

std::unique_ptr<HttpTransport> make_default_transport(std::chrono::milliseconds connect_timeout) {
    InternetHandle session = open_session();
    if (!session) {
        return nullptr;
    }
    // Each request bounds its own set-up and then lifts the limits (limit_set_up); 0 means no limit.
    const int limit_ms = static_cast<int>(connect_timeout.count());
    if (!WinHttpSetTimeouts(session.get(), limit_ms, limit_ms, 0, 0)) {
        return nullptr;
    }
    // The wait for a response's head has a limit of its own (90 s by default) that a service still working on a
    // large upload could pass; it has none either. Older systems without the option keep their default.
    set_option(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, INFINITE);
    keep_alive_probes(session.get());
    return std::make_unique<WinHttpTransport>(std::move(session), limit_ms);
}

}  // namespace zanfer::api
