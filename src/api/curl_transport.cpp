// The HTTP transport on libcurl with OpenSSL.
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <mutex>
#include <string_view>

#include "api/api_client.h"
#include "api/header_value.h"
#include "api/http_transport.h"
#include "api/url.h"

namespace zanfer {
namespace {

// Bounds the set-up of a connection alone; no limit is set on the whole exchange, so a long upload
// may take its time.
constexpr long CONNECT_TIMEOUT_SECONDS = 30;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// A share may be freed only once no easy handle uses it; send() keeps its handle local, so it is
// gone by then.
struct ShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using ShareHandle = std::unique_ptr<CURLSH, ShareDeleter>;

// libcurl's global set-up has to come before its other calls and run once, even when several
// threads create transports.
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
    // Borrowed from the request, and null unless its body is a BodyStream.
    const BodyStream* stream = nullptr;
    bool stream_failed = false;
    HttpResponse response;
    // Set by the blank line that ends a head, and cleared again by the next status line.
    bool head_complete = false;
};

// libcurl passes one whole header line per call, not null-terminated. Returning any count but the
// full length would abort the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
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
    // "Content-Type: text/plain" is stored as "Content-Type" and "text/plain". A line without a
    // colon is skipped, and a repeated name gets an entry of its own each time.
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        exchange.response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.response.body.append(data, size * count);
    return size * count;
}

// Hands libcurl the next piece of a streamed body, at most size * count bytes; a count of 0 tells
// it that the body has ended.
size_t on_read(char* buffer, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const auto filled = exchange.stream->read(std::span<char>(buffer, size * count));
    if (!filled) {
        // Noted before aborting, so that send() reports a failure even if the service had already
        // answered.
        exchange.stream_failed = true;
        return CURL_READFUNC_ABORT;
    }
    return *filled;
}

class CurlTransport final : public HttpTransport {
  public:
    CurlTransport() : share_(curl_share_init()) {
        // Requests of one client resume its TLS sessions and reuse its name lookups; different clients share
        // nothing. Connections themselves are not shared: with a shared connection cache, libcurl 7.88 sent large
        // uploads about an eighth slower than without it.
        curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    // Blocks until the exchange ends. Each call sets up a new easy handle, so only what the share
    // holds carries over from one request to the next.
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
            // The list passes out of its owner and back because appending returns the head to
            // keep; the text is copied, so `line` may go.
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        }
        // libcurl would otherwise hold a large body back waiting for "100 Continue".
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
        if (!headers) {
            return TransportFailure::Builder;
        }

        EasyHandle easy(curl_easy_init());
        if (!easy) {
            return TransportFailure::Builder;
        }
        CURL* handle = easy.get();
        // The callbacks reach this through raw pointers, so it has to stay in place until
        // curl_easy_perform returns.
        Exchange exchange;
        curl_easy_setopt(handle, CURLOPT_SHARE, share_.get());
        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS);
        // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        // Null drops the CA file and directory built into libcurl, leaving the paths set by
        // use_default_verify_paths.
        curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, use_default_verify_paths);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);

        if (const auto* text = std::get_if<std::string>(&request.body)) {
            // With the size given, a text containing zero bytes goes out whole. libcurl does not
            // copy the text, so the request must outlive the transfer.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text->size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, text->data());
        } else if (const auto* stream = std::get_if<BodyStream>(&request.body)) {
            exchange.stream = stream;
            // POST without POSTFIELDS makes libcurl pull the body through on_read; the known
            // length is announced instead of chunked encoding.
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(stream->length));
            curl_easy_setopt(handle, CURLOPT_READFUNCTION, on_read);
            curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
            curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(UPLOAD_CHUNK_SIZE));
        }
        // The body options already select GET or POST. Any other verb replaces just the word sent:
        // a "PUT" with a stream still reads through on_read.
        if (request.method != "GET" && request.method != "POST") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }

        const CURLcode code = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        exchange.response.status = status;
        // Success here means the exchange completed, whatever the status: a 404 is returned as a
        // response too.
        if (code == CURLE_OK) {
            return std::move(exchange.response);
        }
        if (code == CURLE_URL_MALFORMAT) {
            return TransportFailure::Builder;
        }
        // A service may answer early and close while the upload still runs: a 413 with its head
        // complete is returned, marked as cut short. After a mere 100 the status is below 200, so
        // the result is Send.
        if (exchange.head_complete && status >= 200 && !exchange.stream_failed) {
            exchange.response.body_complete = false;
            return std::move(exchange.response);
        }
        return TransportFailure::Send;
    }

  private:
    ShareHandle share_;
};

}  // namespace

// Global set-up comes first because the constructor already calls libcurl.
std::unique_ptr<HttpTransport> make_default_transport() {
    ensure_global_init();
    return std::make_unique<CurlTransport>();
}

}  // namespace zanfer
